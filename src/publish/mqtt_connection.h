#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "interruption.h"
#include "publish_settings.h"

namespace mqtt {
class async_client;
}

namespace halvenmark {

// One client of the MQTT library towards the broker. Connecting and disconnecting wait
// (bounded); publishing does not, and the broker's acknowledgement comes back through
// `delivered`. Nothing here retries: the publisher decides.
class mqtt_connection {
public:
    struct events {
        std::function<void(uint64_t id)> delivered;   // on the library's thread
        std::function<void(std::string cause)> lost;  // on the library's thread
    };
    enum class outcome {
        connected,
        failed,   // worth trying again: the broker is away, the network down
        refused,  // the broker is there but refuses: credentials or certificate refused
    };
    struct attempt {
        outcome result = outcome::failed;
        std::string reason;
    };

    // `stop` ends a connect() that waits, at once, and every one after it.
    mqtt_connection(const publish_settings& settings, const std::string& client_id, events handlers,
                    interruption& stop);
    ~mqtt_connection();
    mqtt_connection(const mqtt_connection&) = delete;
    mqtt_connection& operator=(const mqtt_connection&) = delete;

    // Connects with "offline", retained, as the last will on `will_topic`.
    attempt connect(const std::string& will_topic);
    // QoS 1. `id` comes back through `delivered` once the broker has it (0: not wanted); a
    // failure to hand it over is reported through `lost`.
    void publish(const std::string& topic, const std::string& payload, bool retained, uint64_t id);
    void disconnect();

    // How many messages may wait for the broker's acknowledgement at once.
    static constexpr int in_flight_limit = 64;

private:
    class listener;
    const publish_settings& settings_;
    events handlers_;
    interruption& stop_;
    std::unique_ptr<listener> listener_;
    std::unique_ptr<mqtt::async_client> client_;
    std::mutex tls_error_mutex_;
    std::string tls_error_;  // what the TLS library said during the last connect
};

}  // namespace halvenmark
