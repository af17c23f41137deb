#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "message_buffer.h"
#include "publish_settings.h"
#include "reading_report.h"
#include "recording_sink.h"

namespace halvenmark {

class mqtt_connection;

// Publishes what the director records to an MQTT broker, per sensor:
//   <prefix>/<serial>/reading  every accepted reading as JSON, QoS 1
//   <prefix>/<serial>/info     the sensor's identity as JSON, retained
//   <prefix>/<serial>/status   "online" while the sensor is connected, "offline" when it is
//                              not, retained; "offline" is also the connection's last will
//   <prefix>/<serial>/dropped  readings dropped from a full buffer so far, retained, sent
//                              with every status once there are any
// The director's thread only appends to a bounded buffer; the publisher's own thread hands
// it to the broker in order and keeps what the broker has not acknowledged, so a broker that
// goes away loses nothing that fits in the buffer. It reconnects with growing pauses. A
// broker that refuses the credentials or whose certificate does not verify is told once
// through `report`, and publishing stops for good; the recording goes on regardless.
class mqtt_publisher final : public recording_sink {
public:
    using reporter = std::function<void(const std::string& line)>;

    mqtt_publisher(publish_settings settings, reporter report);
    // Gives the broker up to `drain_time` to take what waits, then disconnects.
    ~mqtt_publisher() override;
    mqtt_publisher(const mqtt_publisher&) = delete;
    mqtt_publisher& operator=(const mqtt_publisher&) = delete;

    void session_started(const session_start& start) override;
    void reading_accepted(const accepted_reading& reading) override;
    void line_received(double, std::string_view) override {}
    void unit_changed(double, const unit_setting&) override {}
    void tank_changed(double time, const tank_setting& tank) override;
    void session_ended(double time) override;

    // Publishing has stopped for good (refused by the broker).
    bool given_up() const;

    static constexpr std::chrono::seconds drain_time{3};
    // Pauses between connection attempts: doubling from the first to the longest.
    static constexpr std::chrono::milliseconds first_pause{500};
    static constexpr std::chrono::milliseconds longest_pause{10000};

private:
    void enqueue(outgoing_message message);
    void run();
    // Each returns with the lock held; false when the thread is to end.
    bool connect(std::unique_lock<std::mutex>& lock);
    void hand_out(std::unique_lock<std::mutex>& lock);
    void publish_status_extras(const std::string& serial, std::unique_lock<std::mutex>& lock);
    std::string topic(const std::string& serial, const char* leaf) const;

    const publish_settings settings_;
    const reporter report_;
    // The director thread's own.
    reading_reporter reporter_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    message_buffer buffer_;
    bool ending_ = false;
    bool given_up_ = false;
    bool connected_ = false;
    std::string lost_cause_;  // set by the library when the connection went; empty otherwise
    bool lost_ = false;

    // The publisher thread's own.
    std::unique_ptr<mqtt_connection> connection_;
    std::string connected_serial_;  // whose status topic carries the connection's last will
    std::map<std::string, std::string> last_status_;
    bool ever_connected_ = false;
    bool outage_told_ = false;
    std::chrono::milliseconds pause_ = first_pause;
    std::chrono::steady_clock::time_point drain_deadline_;

    std::thread thread_;
};

}  // namespace halvenmark
