/*
 * Turns the command-line publish options into a running mqtt_publisher, or into none. The
 * credentials file is read and the CA file is tested for readability before the publisher starts,
 * so either problem is told once through report.
 */
#include "publishing.h"

#include <unistd.h>

namespace halvenmark {

std::unique_ptr<mqtt_publisher> start_publishing(const publish_options& options,
                                                 const mqtt_publisher::reporter& report) {
    // With no broker there is no publisher, and nothing is reported.
    if (!options.broker) return nullptr;
    const std::string off = ". Publishing is off; readings are still recorded.";
    // The credentials start empty and are filled only when a file is named.
    publish_settings settings{*options.broker, options.topic_prefix, options.buffer_capacity,
                              std::nullopt,    options.ca_file,      options.discovery_prefix};
    if (!options.credentials_file.empty()) {
        try {
            settings.credentials = read_credentials_file(options.credentials_file);
        } catch (const credentials_error& error) {
            report(std::string("MQTT: ") + error.what() + off);
            return nullptr;
        }
    }
    if (!options.ca_file.empty() && ::access(options.ca_file.c_str(), R_OK) != 0) {
        report("MQTT: cannot read the CA file " + options.ca_file + off);
        return nullptr;
    }
    return std::make_unique<mqtt_publisher>(std::move(settings), report);
}

}  // namespace halvenmark
