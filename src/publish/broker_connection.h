#pragma once

#include <cstdint>
#include <string>

namespace halvenmark {

// The publisher's way to the broker: one client, connected with a last will, publishing at
// QoS 1. The program's is mqtt_connection over the MQTT library; tests hand in scripted ones.
// Connecting and disconnecting wait (bounded); publishing does not, and the broker's
// acknowledgement comes back on the connection's own terms (for mqtt_connection: its
// `delivered` event). Nothing here retries: the publisher decides.
class broker_connection {
public:
    enum class outcome {
        connected,
        failed,   // worth trying again: the broker is away, the network down
        refused,  // the broker is there but refuses: credentials or certificate refused
    };
    struct attempt {
        outcome result = outcome::failed;
        std::string reason;
    };

    virtual ~broker_connection() = default;

    // Connects with "offline", retained, as the last will on `will_topic`.
    virtual attempt connect(const std::string& will_topic) = 0;
    // `id` comes back as acknowledged once the broker has it (0: not wanted).
    virtual void publish(const std::string& topic, const std::string& payload, bool retained,
                         uint64_t id) = 0;
    virtual void disconnect() = 0;

    // How many messages with an id may wait for the broker's acknowledgement at once; a
    // connection takes a few without one beside them.
    static constexpr size_t in_flight_limit = 64;
};

}  // namespace halvenmark
