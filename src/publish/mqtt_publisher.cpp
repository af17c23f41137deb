/*
 * Connects the director's recording events to a background thread that alone owns a
 * publisher_state and, through it, the broker connection. The director's methods turn events into
 * messages and append them to a shared inbox under mutex_. run() waits on wake_, swaps the whole
 * inbox out, feeds it to the state and steps the state until it ends. Connection callbacks and the
 * destructor hand over through the same inbox. Once the thread has ended, ended_ records how, and
 * enqueue drops every later message.
 */
#include "mqtt_publisher.h"

#include <unistd.h>

#include "mqtt_connection.h"
#include "payloads.h"
#include "topic_text.h"

namespace halvenmark {

// thread_ is the last member declared, so the thread starts only after every member it reads has
// been constructed.
mqtt_publisher::mqtt_publisher(publish_settings settings, reporter report)
    : settings_(std::move(settings)), report_(std::move(report)), thread_([this] { run(); }) {}

mqtt_publisher::~mqtt_publisher() {
    const time_point end = std::chrono::steady_clock::now();
    bool ended_in_time = false;
    {
        std::unique_lock lock(mutex_);
        inbox_.end = end;
        wake_.notify_all();
        // The wait times out when the thread has not finished by end + drain_time, for example
        // while it is blocked in a connection attempt and cannot take in the end.
        ended_in_time = wake_.wait_until(lock, end + drain_time, [this] { return ended_.has_value(); });
    }
    // A connection attempt may take longer than the drain: it is given up then.
    if (!ended_in_time) stop_.interrupt();
    thread_.join();
}

bool mqtt_publisher::given_up() const {
    std::lock_guard lock(mutex_);
    return ended_ == publisher_state::phase::given_up;
}

void mqtt_publisher::session_started(const session_start& start) {
    reporter_.session_started(start);
    // reporter_ learns of the session first, so serial() already names the new sensor.
    enqueue({reporter_.serial(), outgoing_message::topic::info, info_json(start)});
    // Clearing discovered_ sends the configs again at each session, even for an unchanged sensor,
    // between the info and the "online" status.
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
    // The change is made on a copy, so that discover can compare it with what the configs last
    // told.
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
    // Without a discovery prefix nothing is ever sent and discovered_ stays empty, so later unit
    // and tank changes return early.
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
        if (ended_) return;
        inbox_.messages.push_back(std::move(message));
    }
    wake_.notify_all();
}

void mqtt_publisher::run() {
    publisher_state state(
        settings_, [this](const std::string& serial) { return connection_for(serial); }, report_);
    std::optional<time_point> due;
    while (!state.ended()) {
        move_in(state, due);
        due = state.step(std::chrono::steady_clock::now());
    }
    {
        std::lock_guard lock(mutex_);
        // ended_ is set under the same lock that enqueue checks, so nothing reaches the emptied
        // inbox afterwards, and the destructor's wait sees it.
        ended_ = state.current();
        inbox_ = {};
    }
    wake_.notify_all();
}

void mqtt_publisher::move_in(publisher_state& state, std::optional<time_point> due) {
    inbox arrived;
    {
        std::unique_lock lock(mutex_);
        const auto news = [this] { return !inbox_.empty(); };
        if (due) {
            wake_.wait_until(lock, *due, news);
        } else {
            wake_.wait(lock, news);
        }
        // The swap takes everything at once and leaves an empty inbox. The state is then fed
        // without the lock, so the other threads are not held up.
        std::swap(arrived, inbox_);
    }
    // While a connection attempt waits, messages pile up in the inbox, for as long as the
    // attempt (which is bounded); the buffer's own bound holds once they are in.
    for (outgoing_message& message : arrived.messages) state.push(std::move(message));
    // Messages go in before the end is applied, so a message that arrived together with the end is
    // still buffered.
    for (const uint64_t id : arrived.acknowledged) state.acknowledged(id);
    if (arrived.lost) state.lost(*arrived.lost);
    if (arrived.end) state.end(*arrived.end);
}

std::unique_ptr<broker_connection> mqtt_publisher::connection_for(const std::string& serial) {
    mqtt_connection::events handlers{[this](uint64_t id) {
                                         {
                                             std::lock_guard lock(mutex_);
                                             inbox_.acknowledged.push_back(id);
                                         }
                                         wake_.notify_all();
                                     },
                                     [this](std::string cause) {
                                         {
                                             std::lock_guard lock(mutex_);
                                             // Only the first cause is kept until the thread takes
                                             // the inbox.
                                             if (!inbox_.lost) inbox_.lost = std::move(cause);
                                         }
                                         wake_.notify_all();
                                     }};
    // The process id in the client id gives two processes for the same sensor different ids.
    return std::make_unique<mqtt_connection>(
        settings_, "halvenmark-" + serial_topic_level(serial) + "-" + std::to_string(::getpid()),
        std::move(handlers), stop_);
}

}  // namespace halvenmark
