#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "broker_address.h"
#include "mqtt_publisher.h"
#include "topic_text.h"

namespace halvenmark {

// What the command line says about publishing.
struct publish_options {
    std::optional<broker_address> broker;  // none: no publishing
    std::string topic_prefix = "halvenmark";
    size_t buffer_capacity = 100000;
    std::string credentials_file;
    std::string ca_file;
    std::string discovery_prefix;  // empty: no discovery configs
};

// The publisher the options ask for; none when they ask for none, or when its credentials or
// CA file cannot be used, which `report` is told in one line: the program then goes on
// without publishing.
std::unique_ptr<mqtt_publisher> start_publishing(const publish_options& options,
                                                 const mqtt_publisher::reporter& report);

}  // namespace halvenmark
