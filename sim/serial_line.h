#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

namespace halvenmark::sim {

// The wire from a device to the host's receive queue. Bytes go out one after another at
// the device's line speed (10 bits per byte). Like the chip, the line hands received bytes
// to the host in packets: a byte whose stop bit ends at t becomes readable at the first
// multiple of the latency period at or after t, or as soon as 62 bytes wait for the same
// delivery (a full packet), so a streaming device wakes a waiting reader once per packet,
// not once per byte. When the host listens at another rate or format, every byte arrives as a
// garbage byte with the high bit set, so no line end, no letter and no lidar header can
// appear by chance.
class serial_line {
public:
    // Like the driver's buffer: bytes beyond it are lost.
    static constexpr size_t capacity = 65536;

    // Data bytes in one packet of the chip.
    static constexpr size_t packet_size = 62;

    void set_baud(uint32_t baud) { byte_time_ = 10.0 / baud; }
    // The chip's latency timer; applies to bytes not yet packed.
    void set_latency(double seconds) { latency_ = seconds; }
    double byte_time() const { return byte_time_; }
    // When the transmitter has sent everything handed to it so far.
    double free_at() const { return free_at_; }

    // Sends `bytes` as soon as the transmitter is free, but not before `t`.
    void transmit(double t, std::string_view bytes, bool garbled);

    bool full() const { return queue_.size() >= capacity; }
    // Bytes readable at `now`.
    size_t delivered(double now) const;
    // When the `count`-th queued byte becomes readable, if that many are queued. A byte
    // queued later can still make it earlier, by filling its packet.
    std::optional<double> delivery_of(size_t count) const;
    // Takes up to `wanted` bytes readable at `now`; the number taken.
    size_t take(double now, uint8_t* out, size_t wanted);
    // Empties the queue, bytes on the wire included.
    void purge();

private:
    struct timed_byte {
        double time;  // when the host can read it
        uint8_t value;
    };
    // Puts a byte whose stop bit ends at `at` into the open packet, or opens one.
    void pack(double at, uint8_t value);

    std::deque<timed_byte> queue_;
    double byte_time_ = 10.0 / 9600;
    double latency_ = 0.016;
    size_t packed_ = 0;  // bytes in the open packet, the last ones of the queue
    double free_at_ = 0;
    uint64_t sent_ = 0;
};

}  // namespace halvenmark::sim
