#include "serial_line.h"

#include <algorithm>
#include <cmath>

namespace halvenmark::sim {

namespace {

// A byte as a receiver at the wrong rate or format sees it: never a line end, a letter or
// a lidar header, since the high bit is always set.
uint8_t garbage(uint8_t byte, uint64_t position) {
    return static_cast<uint8_t>(0x80 | ((byte * 37u + position * 11u + 5u) & 0x7F));
}

}  // namespace

void serial_line::transmit(double t, std::string_view bytes, bool garbled) {
    double at = std::max(t, free_at_);
    for (char c : bytes) {
        at += byte_time_;
        const auto byte = static_cast<uint8_t>(c);
        if (queue_.size() < capacity) pack(at, garbled ? garbage(byte, sent_) : byte);
        ++sent_;
    }
    free_at_ = at;
}

void serial_line::pack(double at, uint8_t value) {
    const bool joins = packed_ > 0 && packed_ < packet_size && at <= queue_.back().time;
    if (!joins) {
        packed_ = 0;
        const double tick = std::ceil(at / latency_) * latency_;
        queue_.push_back({std::max(at, tick), value});
    } else {
        queue_.push_back({queue_.back().time, value});
    }
    // A full packet goes to the host at once, without waiting for the timer.
    if (++packed_ == packet_size)
        for (size_t i = 0; i < packet_size; ++i) queue_[queue_.size() - 1 - i].time = at;
}

void serial_line::purge() {
    queue_.clear();
    packed_ = 0;
}

size_t serial_line::delivered(double now) const {
    auto first_later = std::partition_point(queue_.begin(), queue_.end(),
                                            [now](const timed_byte& b) { return b.time <= now; });
    return static_cast<size_t>(first_later - queue_.begin());
}

std::optional<double> serial_line::delivery_of(size_t count) const {
    if (count == 0) return 0.0;
    if (queue_.size() < count) return std::nullopt;
    return queue_[count - 1].time;
}

size_t serial_line::take(double now, uint8_t* out, size_t wanted) {
    const size_t n = std::min(wanted, delivered(now));
    for (size_t i = 0; i < n; ++i) out[i] = queue_[i].value;
    // Once the host has some of the open packet, it has been delivered.
    if (n > queue_.size() - packed_) packed_ = 0;
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

}  // namespace halvenmark::sim
