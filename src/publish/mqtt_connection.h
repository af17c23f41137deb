#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "broker_connection.h"
#include "interruption.h"
#include "publish_settings.h"

namespace mqtt {
class async_client;
}

namespace halvenmark {

// One client of the MQTT library towards the broker; the broker's acknowledgement comes back
// through `delivered`, a connection that went (or a message that could not be handed over)
// through `lost`.
class mqtt_connection final : public broker_connection {
public:
    struct events {
        std::function<void(uint64_t id)> delivered;   // on the library's thread
        std::function<void(std::string cause)> lost;  // on the library's thread
    };

    // `stop` ends a connect() that waits, at once, and every one after it.
    mqtt_connection(const publish_settings& settings, const std::string& client_id, events handlers,
                    interruption& stop);
    ~mqtt_connection() override;
    mqtt_connection(const mqtt_connection&) = delete;
    mqtt_connection& operator=(const mqtt_connection&) = delete;

    attempt connect(const std::string& will_topic) override;
    void publish(const std::string& topic, const std::string& payload, bool retained, uint64_t id) override;
    void disconnect() override;

private:
    class listener;
    const publish_settings& settings_;
    events handlers_;
    interruption& stop_;
    std::atomic<uint64_t> connection_{0};  // counts the connections, for the messages' contexts
    std::unique_ptr<listener> listener_;
    std::unique_ptr<mqtt::async_client> client_;
    std::mutex tls_error_mutex_;
    std::string tls_error_;  // what the TLS library said during the last connect
};

}  // namespace halvenmark
