#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

namespace halvenmark::sim {

// The wire from a device to the host's receive queue. Bytes go out one after another at
// the device's line speed (10 bits per byte) and each becomes readable at the time its
// stop bit ends. When the host listens at another rate or format, every byte arrives as a
// garbage byte with the high bit set, so no line end, no letter and no lidar header can
// appear by chance.
class serial_line {
public:
    // Like the driver's buffer: bytes beyond it are lost.
    static constexpr size_t capacity = 65536;

    void set_baud(uint32_t baud) { byte_time_ = 10.0 / baud; }
    double byte_time() const { return byte_time_; }
    // When the transmitter has sent everything handed to it so far.
    double free_at() const { return free_at_; }

    // Sends `bytes` as soon as the transmitter is free, but not before `t`.
    void transmit(double t, std::string_view bytes, bool garbled);

    bool full() const { return queue_.size() >= capacity; }
    // Bytes readable at `now`.
    size_t arrived(double now) const;
    // When the `count`-th queued byte becomes readable, if that many are queued.
    std::optional<double> arrival_of(size_t count) const;
    // Takes up to `wanted` bytes readable at `now`; the number taken.
    size_t take(double now, uint8_t* out, size_t wanted);
    // Empties the queue, bytes on the wire included.
    void purge() { queue_.clear(); }

private:
    struct timed_byte {
        double time;
        uint8_t value;
    };
    std::deque<timed_byte> queue_;
    double byte_time_ = 10.0 / 9600;
    double free_at_ = 0;
    uint64_t sent_ = 0;
};

}  // namespace halvenmark::sim
