#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "broker_address.h"
#include "mqtt_credentials.h"

namespace halvenmark {

// What publishing to a broker is given.
struct publish_settings {
    broker_address broker;
    // Topics are <prefix>/<serial>/reading, /info, /status and /dropped.
    std::string topic_prefix = "halvenmark";
    // Readings kept while the broker is away.
    size_t buffer_capacity = 100000;
    std::optional<mqtt_credentials> credentials;
    // The CA certificates that may vouch for the broker (PEM); empty: the system's store.
    std::string ca_file;
    // Home Assistant's discovery prefix; empty: no discovery configs.
    std::string discovery_prefix;
};

}  // namespace halvenmark
