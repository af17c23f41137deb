#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "discovery.h"
#include "interruption.h"
#include "message_buffer.h"
#include "publish_settings.h"
#include "reading_report.h"
#include "recording_sink.h"

namespace halvenmark {

class mqtt_connection;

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
// The director's thread only appends to a bounded buffer; the publisher's own thread hands
// it to the broker in order and keeps what the broker has not acknowledged, so a broker that
// goes away loses nothing that fits in the buffer. It reconnects with growing pauses, also
// to a broker that refuses the credentials or whose certificate does not verify (told once
// through `report` for each new refusal; such a certificate is never accepted). Anything the
// MQTT library throws stops publishing for good, told in one line. The recording goes on
// regardless.
class mqtt_publisher final : public recording_sink {
public:
    using reporter = std::function<void(const std::string& line)>;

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

    static constexpr std::chrono::seconds drain_time{3};
    // Pauses between connection attempts: doubling from the first to the longest.
    static constexpr std::chrono::milliseconds first_pause{500};
    static constexpr std::chrono::milliseconds longest_pause{10000};

private:
    void enqueue(outgoing_message message);
    // The discovery configs again when what they tell has changed.
    void discover(discovery_sensor sensor);
    void run();
    void publish_until_done();
    void stop_after(const std::string& what);
    // Each returns with the lock held; false when the thread is to end.
    bool connect(std::unique_lock<std::mutex>& lock);
    // The pause before the next attempt, longer each time.
    bool pause(std::unique_lock<std::mutex>& lock);
    void hand_out(std::unique_lock<std::mutex>& lock);
    void publish_status_extras(const std::string& serial, std::unique_lock<std::mutex>& lock);
    std::string topic(const std::string& serial, const char* leaf) const;

    const publish_settings settings_;
    const reporter report_;
    // The director thread's own.
    reading_reporter reporter_;
    std::optional<discovery_sensor> discovered_;  // as the configs last told it

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    message_buffer buffer_;
    bool ending_ = false;
    bool done_ = false;  // the thread has ended its work
    bool given_up_ = false;
    bool connected_ = false;
    std::string lost_cause_;  // set by the library when the connection went; empty otherwise
    bool lost_ = false;

    // Ends a connection attempt at once when the publisher goes.
    interruption stop_;

    // The publisher thread's own.
    std::unique_ptr<mqtt_connection> connection_;
    std::string connected_serial_;  // whose status topic carries the connection's last will
    std::map<std::string, std::string> last_status_;
    std::set<std::string> dropped_told_;  // whose count went out since the start
    bool ever_connected_ = false;
    bool outage_told_ = false;
    std::string refusal_told_;  // the broker's last refusal, told once
    std::chrono::milliseconds pause_ = first_pause;
    std::chrono::steady_clock::time_point drain_deadline_;

    std::thread thread_;
};

}  // namespace halvenmark
