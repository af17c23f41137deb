/*
 * Holds bytes taken from a device in front of its receive queue. next_bytes pulls a batch in one
 * read and consume moves past what was framed. The overrides make the held bytes count as still
 * queued for reads, counts, purges, waits and close.
 */
#include "buffered_device.h"

#include <algorithm>

namespace halvenmark {

buffered_device::buffered_device(std::unique_ptr<ftdi_device> device) : device_(std::move(device)) {}

std::span<const uint8_t> buffered_device::next_bytes(size_t most, bool may_wait) {
    // Reads only when nothing is held. With 300 bytes waiting and most at 64, one read takes 64;
    // with none waiting and may_wait set, one byte is asked for.
    if (held() == 0 && most > 0) {
        const uint32_t waiting = device_->queue_status();
        // A read of one byte waits for it; a read of more would wait for all of them.
        if (waiting > 0 || may_wait) fill(std::clamp<size_t>(waiting, 1, most));
    }
    return {space_.data() + begin_, std::min<size_t>(held(), most)};
}

void buffered_device::fill(size_t count) {
    if (space_.size() < count) space_.resize(count);
    // end_ takes the count actually read, which may be short of count.
    begin_ = end_ = 0;
    end_ = device_->read(space_.data(), count);
}

size_t buffered_device::read(uint8_t* buffer, size_t wanted) {
    const size_t from_held = std::min<size_t>(held(), wanted);
    std::copy_n(space_.data() + begin_, from_held, buffer);
    begin_ += from_held;
    if (from_held == wanted) return wanted;
    return from_held + device_->read(buffer + from_held, wanted - from_held);
}

ftdi_status buffered_device::status() {
    ftdi_status s = device_->status();
    s.rx_bytes += held();
    return s;
}

void buffered_device::purge(uint32_t mask) {
    device_->purge(mask);
    if (mask & d2xx_purge::rx) begin_ = end_ = 0;
}

bool buffered_device::wait_for_bytes(wake_signal& wake, double seconds) {
    if (held() > 0) return true;
    return device_->wait_for_bytes(wake, seconds);
}

void buffered_device::close() {
    begin_ = end_ = 0;
    device_->close();
}

}  // namespace halvenmark
