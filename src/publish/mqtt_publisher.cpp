#include "mqtt_publisher.h"

#include <unistd.h>

#include "mqtt_connection.h"
#include "payloads.h"
#include "topic_text.h"

namespace halvenmark {

namespace {

const char* leaf_of(outgoing_message::topic kind) {
    switch (kind) {
        case outgoing_message::topic::info:
            return "info";
        case outgoing_message::topic::status:
            return "status";
        case outgoing_message::topic::discovery:
        case outgoing_message::topic::reading:
            break;
    }
    return "reading";
}

}  // namespace

mqtt_publisher::mqtt_publisher(publish_settings settings, reporter report)
    : settings_(std::move(settings)),
      report_(std::move(report)),
      buffer_(settings_.buffer_capacity),
      thread_([this] { run(); }) {}

mqtt_publisher::~mqtt_publisher() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
        drain_deadline_ = std::chrono::steady_clock::now() + drain_time;
    }
    wake_.notify_all();
    {
        // A connection attempt may take longer than the drain: it is given up then.
        std::unique_lock lock(mutex_);
        if (!wake_.wait_until(lock, drain_deadline_, [this] { return done_; })) {
            lock.unlock();
            stop_.interrupt();
        }
    }
    thread_.join();
    // The connection's callbacks take the lock: it goes while nothing else runs.
    connection_.reset();
}

bool mqtt_publisher::given_up() const {
    std::lock_guard lock(mutex_);
    return given_up_;
}

void mqtt_publisher::session_started(const session_start& start) {
    reporter_.session_started(start);
    enqueue({reporter_.serial(), outgoing_message::topic::info, info_json(start)});
    discovered_.reset();
    discover(discovery_sensor::from(start));
    enqueue({reporter_.serial(), outgoing_message::topic::status, "online"});
}

void mqtt_publisher::reading_accepted(const accepted_reading& reading) {
    const reading_report report = reporter_.report(reading);
    enqueue({report.serial, outgoing_message::topic::reading, reading_json(report)});
}

void mqtt_publisher::tank_changed(double, const tank_setting& tank) {
    reporter_.tank_changed(tank);
    if (!discovered_) return;
    discovery_sensor sensor = *discovered_;
    sensor.tank_mode = tank.tank_mode;
    discover(std::move(sensor));
}

void mqtt_publisher::unit_changed(double, const unit_setting& unit) {
    if (!discovered_) return;
    discovery_sensor sensor = *discovered_;
    sensor.unit = unit.unit;
    discover(std::move(sensor));
}

void mqtt_publisher::discover(discovery_sensor sensor) {
    if (settings_.discovery_prefix.empty() || sensor == discovered_) return;
    for (discovery_message& config :
         discovery_messages(sensor, settings_.topic_prefix, settings_.discovery_prefix))
        enqueue({sensor.serial, outgoing_message::topic::discovery, std::move(config.payload),
                 std::move(config.topic)});
    discovered_ = std::move(sensor);
}

void mqtt_publisher::session_ended(double) {
    enqueue({reporter_.serial(), outgoing_message::topic::status, "offline"});
}

void mqtt_publisher::enqueue(outgoing_message message) {
    {
        std::lock_guard lock(mutex_);
        if (given_up_) return;
        buffer_.push(std::move(message));
    }
    wake_.notify_one();
}

std::string mqtt_publisher::topic(const std::string& serial, const char* leaf) const {
    return settings_.topic_prefix + "/" + serial_topic_level(serial) + "/" + leaf;
}

void mqtt_publisher::run() {
    try {
        publish_until_done();
    } catch (const std::exception& error) {
        stop_after(error.what());
    } catch (...) {
        stop_after("an unknown error");
    }
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    wake_.notify_all();
}

void mqtt_publisher::stop_after(const std::string& what) {
    {
        std::lock_guard lock(mutex_);
        given_up_ = true;
        buffer_.clear();
    }
    report_("MQTT: publishing stopped after an error of the MQTT library (" + what +
            "). Publishing is off; readings are still recorded.");
    try {
        if (connection_) connection_->disconnect();
    } catch (...) {
        // Stopped already; the process goes on.
    }
}

void mqtt_publisher::publish_until_done() {
    std::unique_lock lock(mutex_);
    while (!given_up_) {
        // After a lost connection it reconnects at once, to tell the sensor's status again.
        wake_.wait(lock, [this] {
            return ending_ || lost_ || !buffer_.empty() || (ever_connected_ && !connected_);
        });
        // At the end a broker that is away is not waited for.
        if (ending_ && (buffer_.empty() || (!connected_ && outage_told_))) break;
        if (!connected_) {
            if (!connect(lock)) break;
            continue;
        }
        if (lost_) {
            connected_ = false;
            lost_ = false;
            buffer_.send_again();
            report_("MQTT: lost the broker at " + settings_.broker.url() + " (" + lost_cause_ +
                    "); readings wait in the buffer until it is back");
            outage_told_ = true;
            continue;
        }
        const outgoing_message* next = buffer_.next();
        if (next != nullptr && buffer_.in_flight() < mqtt_connection::in_flight_limit) {
            if (next->serial == connected_serial_) {
                hand_out(lock);
                continue;
            }
            // Another sensor's messages need a connection with its own last will, once the
            // broker has taken everything of the one before.
            if (buffer_.in_flight() == 0) {
                lock.unlock();
                connection_->disconnect();
                lock.lock();
                connected_ = false;
                continue;
            }
        }
        if (ending_) {
            if (wake_.wait_until(lock, drain_deadline_) == std::cv_status::timeout) break;
        } else {
            wake_.wait(lock);
        }
    }
    lock.unlock();
    if (connection_) connection_->disconnect();
}

bool mqtt_publisher::connect(std::unique_lock<std::mutex>& lock) {
    const std::string serial = buffer_.next() != nullptr ? buffer_.next()->serial : connected_serial_;
    lock.unlock();
    if (!connection_) {
        mqtt_connection::events handlers{[this](uint64_t id) {
                                             {
                                                 std::lock_guard hold(mutex_);
                                                 buffer_.acknowledge(id);
                                             }
                                             wake_.notify_one();
                                         },
                                         [this](std::string cause) {
                                             {
                                                 std::lock_guard hold(mutex_);
                                                 if (!connected_ || lost_) return;
                                                 lost_ = true;
                                                 lost_cause_ = std::move(cause);
                                             }
                                             wake_.notify_one();
                                         }};
        connection_ = std::make_unique<mqtt_connection>(
            settings_, "halvenmark-" + serial_topic_level(serial) + "-" + std::to_string(::getpid()),
            std::move(handlers), stop_);
    }
    const mqtt_connection::attempt attempt = connection_->connect(topic(serial, "status"));
    lock.lock();
    switch (attempt.result) {
        case mqtt_connection::outcome::refused:
            // An authentication backend briefly down, a clock not yet set: tried again like
            // a broker that is away, each new refusal told once.
            if (attempt.reason != refusal_told_)
                report_("MQTT: the broker at " + settings_.broker.url() + " cannot be used yet: " +
                        attempt.reason + "; trying again, readings wait in the buffer");
            refusal_told_ = attempt.reason;
            outage_told_ = true;
            return pause(lock);
        case mqtt_connection::outcome::failed:
            if (!outage_told_ && !ending_)
                report_("MQTT: cannot reach the broker at " + settings_.broker.url() + " (" + attempt.reason +
                        "); trying again, readings wait in the buffer");
            outage_told_ = true;
            return pause(lock);
        case mqtt_connection::outcome::connected:
            break;
    }
    connected_ = true;
    lost_ = false;
    refusal_told_.clear();
    connected_serial_ = serial;
    pause_ = first_pause;
    report_(std::string("MQTT: ") + (ever_connected_ ? "connected again to " : "publishing to ") +
            settings_.broker.url() + " under " + settings_.topic_prefix + "/" + serial_topic_level(serial));
    ever_connected_ = true;
    outage_told_ = false;
    buffer_.send_again();
    // Whoever missed the sensor's status while the broker was away gets it again, with the
    // count of readings that did not fit in the buffer meanwhile.
    const auto status = last_status_.find(serial);
    if (status != last_status_.end()) {
        const std::string payload = status->second;
        lock.unlock();
        connection_->publish(topic(serial, "status"), payload, true, 0);
        lock.lock();
        publish_status_extras(serial, lock);
    }
    return true;
}

bool mqtt_publisher::pause(std::unique_lock<std::mutex>& lock) {
    if (wake_.wait_for(lock, pause_, [this] { return ending_; })) return false;
    pause_ = std::min(pause_ * 2, longest_pause);
    return true;
}

void mqtt_publisher::hand_out(std::unique_lock<std::mutex>& lock) {
    std::optional<message_buffer::entry> next = buffer_.take_next();
    const outgoing_message& message = next->message;
    const bool status = message.kind == outgoing_message::topic::status;
    if (status) last_status_[message.serial] = message.payload;
    lock.unlock();
    const bool discovery = message.kind == outgoing_message::topic::discovery;
    connection_->publish(discovery ? message.discovery_topic : topic(message.serial, leaf_of(message.kind)),
                         message.payload, message.kind != outgoing_message::topic::reading, next->id);
    lock.lock();
    if (status) publish_status_extras(message.serial, lock);
}

void mqtt_publisher::publish_status_extras(const std::string& serial, std::unique_lock<std::mutex>& lock) {
    // A count left retained by an earlier run is replaced at the start, 0 included.
    const uint64_t dropped = buffer_.dropped(serial);
    if (dropped == 0 && !dropped_told_.insert(serial).second) return;
    lock.unlock();
    connection_->publish(topic(serial, "dropped"), std::to_string(dropped), true, 0);
    lock.lock();
}

}  // namespace halvenmark
