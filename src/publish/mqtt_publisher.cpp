#include "mqtt_publisher.h"

#include <unistd.h>

#include "mqtt_connection.h"
#include "payloads.h"

namespace halvenmark {

namespace {

const char* leaf_of(outgoing_message::topic kind) {
    switch (kind) {
        case outgoing_message::topic::info:
            return "info";
        case outgoing_message::topic::status:
            return "status";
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
    enqueue({reporter_.serial(), outgoing_message::topic::status, "online"});
}

void mqtt_publisher::reading_accepted(const accepted_reading& reading) {
    const reading_report report = reporter_.report(reading);
    enqueue({report.serial, outgoing_message::topic::reading, reading_json(report)});
}

void mqtt_publisher::tank_changed(double, const tank_setting& tank) { reporter_.tank_changed(tank); }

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
    return settings_.topic_prefix + "/" + serial + "/" + leaf;
}

void mqtt_publisher::run() {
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
            settings_, "halvenmark-" + serial + "-" + std::to_string(::getpid()), std::move(handlers));
    }
    const mqtt_connection::attempt attempt = connection_->connect(topic(serial, "status"));
    lock.lock();
    switch (attempt.result) {
        case mqtt_connection::outcome::refused:
            report_("MQTT: the broker at " + settings_.broker.url() + " cannot be used: " + attempt.reason +
                    ". Publishing is off; readings are still recorded.");
            given_up_ = true;
            buffer_.clear();
            return false;
        case mqtt_connection::outcome::failed:
            if (!outage_told_)
                report_("MQTT: cannot reach the broker at " + settings_.broker.url() + " (" + attempt.reason +
                        "); trying again, readings wait in the buffer");
            outage_told_ = true;
            if (wake_.wait_for(lock, pause_, [this] { return ending_; })) return false;
            pause_ = std::min(pause_ * 2, longest_pause);
            return true;
        case mqtt_connection::outcome::connected:
            break;
    }
    connected_ = true;
    lost_ = false;
    connected_serial_ = serial;
    pause_ = first_pause;
    report_(std::string("MQTT: ") + (ever_connected_ ? "connected again to " : "publishing to ") +
            settings_.broker.url() + " under " + settings_.topic_prefix + "/" + serial);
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

void mqtt_publisher::hand_out(std::unique_lock<std::mutex>& lock) {
    std::optional<message_buffer::entry> next = buffer_.take_next();
    const outgoing_message& message = next->message;
    const bool status = message.kind == outgoing_message::topic::status;
    if (status) last_status_[message.serial] = message.payload;
    lock.unlock();
    connection_->publish(topic(message.serial, leaf_of(message.kind)), message.payload,
                         message.kind != outgoing_message::topic::reading, next->id);
    lock.lock();
    if (status) publish_status_extras(message.serial, lock);
}

void mqtt_publisher::publish_status_extras(const std::string& serial, std::unique_lock<std::mutex>& lock) {
    const uint64_t dropped = buffer_.dropped(serial);
    if (dropped == 0) return;
    lock.unlock();
    connection_->publish(topic(serial, "dropped"), std::to_string(dropped), true, 0);
    lock.lock();
}

}  // namespace halvenmark
