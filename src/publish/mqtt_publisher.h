#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "discovery.h"
#include "interruption.h"
#include "publish_settings.h"
#include "publisher_state.h"
#include "reading_report.h"
#include "recording_sink.h"

namespace halvenmark {

// Publishes what the director records to an MQTT broker, per sensor (<level>: the serial
// number as serial_topic_level makes it one topic level):
//   <prefix>/<level>/reading  every accepted reading as JSON, QoS 1
//   <prefix>/<level>/info     the sensor's identity as JSON, retained
//   <prefix>/<level>/status   "online" while the sensor is connected, "offline" when it is
//                             not, retained; "offline" is also the connection's last will
//   <prefix>/<level>/dropped  readings dropped from a full buffer so far, retained, sent
//                             with the first status and with every status once there are any
// and, with a discovery prefix, Home Assistant's discovery configs for the sensor, retained,
// at each connection to it and whenever its unit or tank mode changes.
// The director's thread only hands messages over; the publisher's own thread keeps them in a
// bounded buffer and gives them to the broker in order, as publisher_state decides, so a
// broker that goes away loses nothing that fits in the buffer. Anything the MQTT library
// throws stops publishing for good, told in one line. The recording goes on regardless.
class mqtt_publisher final : public recording_sink {
public:
    using reporter = publisher_state::reporter;

    mqtt_publisher(publish_settings settings, reporter report);
    // Gives the broker up to `drain_time` to take what waits, then disconnects; a connection
    // attempt still under way then is given up at once.
    ~mqtt_publisher() override;
    mqtt_publisher(const mqtt_publisher&) = delete;
    mqtt_publisher& operator=(const mqtt_publisher&) = delete;

    void session_started(const session_start& start) override;
    void reading_accepted(const accepted_reading& reading) override;
    void line_received(double, std::string_view) override {}
    void unit_changed(double time, const unit_setting& unit) override;
    void tank_changed(double time, const tank_setting& tank) override;
    void session_ended(double time) override;

    // Publishing has stopped for good (after an error of the MQTT library).
    bool given_up() const;

    static constexpr auto drain_time = publisher_state::drain_time;

private:
    using time_point = publisher_state::time_point;
    // What the other threads hand to the publisher's thread, which takes it all at once.
    struct inbox {
        std::vector<outgoing_message> messages;  // from the director
        std::vector<uint64_t> acknowledged;      // from the MQTT library
        std::optional<std::string> lost;         // from the MQTT library
        std::optional<time_point> end;           // from the destructor
        bool empty() const { return messages.empty() && acknowledged.empty() && !lost && !end; }
    };

    void enqueue(outgoing_message message);
    // The discovery configs again when what they tell has changed.
    void discover(discovery_sensor sensor);
    void run();
    // Waits until something arrives or `due` comes, and hands what arrived to `state`.
    void move_in(publisher_state& state, std::optional<time_point> due);
    std::unique_ptr<broker_connection> connection_for(const std::string& serial);

    const publish_settings settings_;
    const reporter report_;
    // The director thread's own.
    reading_reporter reporter_;
    std::optional<discovery_sensor> discovered_;  // as the configs last told it

    mutable std::mutex mutex_;  // guards the inbox and how the thread ended
    std::condition_variable wake_;
    inbox inbox_;
    // Set as the publisher's thread ends: given up or stopped. Nothing is taken in after it.
    std::optional<publisher_state::phase> ended_;

    // Ends a connection attempt at once when the publisher goes.
    interruption stop_;

    std::thread thread_;
};

}  // namespace halvenmark
