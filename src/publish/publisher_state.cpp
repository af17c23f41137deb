#include "publisher_state.h"

#include <algorithm>

#include "topic_text.h"

namespace halvenmark {

namespace {

using topic_kind = outgoing_message::topic;

const char* leaf_of(topic_kind kind) {
    switch (kind) {
        case topic_kind::info:
            return "info";
        case topic_kind::status:
            return "status";
        case topic_kind::discovery:
        case topic_kind::reading:
            break;
    }
    return "reading";
}

}  // namespace

publisher_state::publisher_state(const publish_settings& settings, connection_maker make, reporter report)
    : settings_(settings),
      make_(std::move(make)),
      report_(std::move(report)),
      buffer_(settings.buffer_capacity) {}

std::chrono::milliseconds publisher_state::pause_after(int failures) {
    std::chrono::milliseconds pause = first_pause;
    for (int n = 1; n < failures && pause < longest_pause; ++n) pause *= 2;
    return std::min(pause, longest_pause);
}

void publisher_state::push(outgoing_message message) {
    if (!ended()) buffer_.push(std::move(message));
}

void publisher_state::acknowledged(uint64_t id) { buffer_.acknowledge(id); }

void publisher_state::lost(const std::string& cause) {
    if (!linked()) return;
    phase_ = phase::connecting;
    buffer_.send_again();
    report_("MQTT: lost the broker at " + settings_.broker.url() + " (" + cause +
            "); readings wait in the buffer until it is back");
    outage_told_ = true;
}

void publisher_state::end(time_point when) {
    if (drain_end_ || ended()) return;
    drain_end_ = when + drain_time;
    if (phase_ == phase::connected) phase_ = phase::draining;
}

std::optional<publisher_state::time_point> publisher_state::step(time_point now) {
    try {
        return take_step(now);
    } catch (const std::exception& error) {
        give_up(error.what());
    } catch (...) {
        give_up("an unknown error");
    }
    return std::nullopt;
}

std::optional<publisher_state::time_point> publisher_state::take_step(time_point now) {
    if (ended()) return std::nullopt;
    // At the end a broker that is away is not waited for.
    if (drain_end_ && (buffer_.empty() || now >= *drain_end_ || (!linked() && outage_told_))) {
        finish(phase::stopped);
        return std::nullopt;
    }
    return linked() ? hand_out(now) : try_connecting(now);
}

std::optional<publisher_state::time_point> publisher_state::try_connecting(time_point now) {
    const outgoing_message* next = buffer_.next();
    // Nothing to tell yet; but after a connection went, at once, to tell the status again.
    if (next == nullptr && !ever_connected_) return std::nullopt;
    if (failures_ > 0) {
        // Counted from the step after the failed attempt, however long that took.
        if (!retry_at_) retry_at_ = now + pause_after(failures_);
        if (now < *retry_at_) return retry_at_;
    }
    retry_at_.reset();
    const std::string serial = next != nullptr ? next->serial : serial_;
    if (!connection_) connection_ = make_(serial);
    const broker_connection::attempt attempt = connection_->connect(topic(serial, "status"));
    if (attempt.result == broker_connection::outcome::connected) {
        connected_to(serial);
    } else {
        not_connected(attempt);
    }
    return now;
}

void publisher_state::connected_to(const std::string& serial) {
    phase_ = drain_end_ ? phase::draining : phase::connected;
    serial_ = serial;
    failures_ = 0;
    refusal_told_.clear();
    report_(std::string("MQTT: ") + (ever_connected_ ? "connected again to " : "publishing to ") +
            settings_.broker.url() + " under " + settings_.topic_prefix + "/" + serial_topic_level(serial));
    ever_connected_ = true;
    outage_told_ = false;
    status_due_ = true;
    buffer_.send_again();
}

void publisher_state::tell_status_again() {
    status_due_ = false;
    const auto status = last_status_.find(serial_);
    if (status == last_status_.end()) return;
    connection_->publish(topic(serial_, "status"), status->second, true, 0);
    publish_dropped(serial_);
}

void publisher_state::not_connected(const broker_connection::attempt& attempt) {
    ++failures_;
    if (attempt.result == broker_connection::outcome::refused) {
        // An authentication backend briefly down, a clock not yet set: tried again like a
        // broker that is away, each new refusal told once.
        if (attempt.reason != refusal_told_)
            report_("MQTT: the broker at " + settings_.broker.url() +
                    " cannot be used yet: " + attempt.reason + "; trying again, readings wait in the buffer");
        refusal_told_ = attempt.reason;
    } else if (!outage_told_ && !drain_end_) {
        report_("MQTT: cannot reach the broker at " + settings_.broker.url() + " (" + attempt.reason +
                "); trying again, readings wait in the buffer");
    }
    outage_told_ = true;
}

std::optional<publisher_state::time_point> publisher_state::hand_out(time_point now) {
    if (status_due_) tell_status_again();
    while (const outgoing_message* next = buffer_.next()) {
        if (buffer_.in_flight() >= broker_connection::in_flight_limit) break;
        if (next->serial != serial_) {
            // Another sensor's messages need a connection with its own last will, once the
            // broker has taken everything of the one before.
            if (buffer_.in_flight() > 0) break;
            connection_->disconnect();
            phase_ = phase::connecting;
            return now;
        }
        hand_out_next();
    }
    return drain_end_;
}

void publisher_state::hand_out_next() {
    const message_buffer::entry next = *buffer_.take_next();
    const outgoing_message& message = next.message;
    const bool discovery = message.kind == topic_kind::discovery;
    connection_->publish(discovery ? message.discovery_topic : topic(message.serial, leaf_of(message.kind)),
                         message.payload, message.kind != topic_kind::reading, next.id);
    if (message.kind != topic_kind::status) return;
    last_status_[message.serial] = message.payload;
    publish_dropped(message.serial);
}

void publisher_state::publish_dropped(const std::string& serial) {
    // A count left retained by an earlier run is replaced at the start, 0 included.
    const uint64_t dropped = buffer_.dropped(serial);
    if (dropped == 0 && !dropped_told_.insert(serial).second) return;
    connection_->publish(topic(serial, "dropped"), std::to_string(dropped), true, 0);
}

void publisher_state::finish(phase last) {
    if (linked()) {
        // The program ends: a status still "online" would outlive it, with a clean disconnect
        // the last will does not fire, and what waits behind it may never go out.
        for (auto& [serial, status] : last_status_) {
            if (status != "online") continue;
            connection_->publish(topic(serial, "status"), "offline", true, 0);
            status = "offline";
        }
        connection_->disconnect();
    }
    phase_ = last;
}

void publisher_state::give_up(const std::string& what) {
    report_("MQTT: publishing stopped after an error of the MQTT library (" + what +
            "). Publishing is off; readings are still recorded.");
    buffer_.clear();
    try {
        finish(phase::given_up);
    } catch (...) {
        // Stopped already; the process goes on.
    }
    phase_ = phase::given_up;
}

std::string publisher_state::topic(const std::string& serial, const char* leaf) const {
    return settings_.topic_prefix + "/" + serial_topic_level(serial) + "/" + leaf;
}

}  // namespace halvenmark
