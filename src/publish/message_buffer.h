#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

namespace halvenmark {

// What goes to the broker, on one of a sensor's topics.
struct outgoing_message {
    enum class topic { reading, info, status, discovery };
    std::string serial;
    topic kind = topic::reading;
    std::string payload;
    std::string discovery_topic;  // a discovery config's whole topic
};

// The messages waiting for the broker, oldest first, kept until the broker has acknowledged
// them so that a lost connection sends them again, in order. Readings are bounded: when
// `capacity` wait, the oldest not handed out gives way to the newest and is counted against
// its sensor; those handed out stay until the broker answers or the connection goes.
// Info, status and discovery messages are retained by the broker, which keeps only the last
// one of a topic: a new one replaces those of its topic not handed out yet, so a sensor that
// comes and goes while the broker is away adds nothing and replays nothing stale.
// Not thread-safe: it belongs to the publisher's thread.
class message_buffer {
public:
    struct entry {
        uint64_t id = 0;
        outgoing_message message;
    };

    // `capacity` readings at most; at least one.
    explicit message_buffer(size_t capacity) : capacity_(capacity == 0 ? 1 : capacity) {}

    void push(outgoing_message message);
    // The oldest message not handed out yet, now marked as handed out.
    std::optional<entry> take_next();
    // Peeks at what take_next would give.
    const outgoing_message* next() const;
    // The broker has it: it leaves the buffer. An unknown id (dropped meanwhile) is ignored.
    void acknowledge(uint64_t id);
    // The connection was lost: every message handed out and not acknowledged goes again.
    void send_again();

    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    size_t in_flight() const { return sent_; }
    size_t readings() const { return readings_; }
    // Readings dropped so far for this sensor.
    uint64_t dropped(const std::string& serial) const;
    void clear();

private:
    void drop_oldest_reading();
    // Removes the messages not handed out yet that `newer` replaces on the broker.
    void drop_superseded(const outgoing_message& newer);

    size_t capacity_;
    std::deque<entry> entries_;
    size_t sent_ = 0;      // the first `sent_` entries are handed out
    size_t readings_ = 0;  // reading entries held
    uint64_t next_id_ = 1;
    std::map<std::string, uint64_t> dropped_;
};

}  // namespace halvenmark
