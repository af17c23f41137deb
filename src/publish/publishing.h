#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "broker_address.h"
#include "mqtt_publisher.h"

namespace halvenmark {

// What the command line says about publishing.
struct publish_options {
    std::optional<broker_address> broker;  // none: no publishing
    std::string topic_prefix = "halvenmark";
    size_t buffer_capacity = 100000;
    std::string credentials_file;
    std::string ca_file;
};

// The publisher the options ask for; none when they ask for none, or when its credentials or
// CA file cannot be used, which `report` is told in one line: the program then goes on
// without publishing.
std::unique_ptr<mqtt_publisher> start_publishing(const publish_options& options,
                                                 const mqtt_publisher::reporter& report);

// A topic prefix the broker accepts as the start of a topic name: not empty, no wildcards,
// no empty level. Throws std::invalid_argument saying why not.
void check_topic_prefix(const std::string& prefix);

}  // namespace halvenmark
