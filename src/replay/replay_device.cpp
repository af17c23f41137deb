/*
 * Every call on the replayed device first checks that it is still open, naming in the error the
 * D2XX function it stands for. Reads, queue counts and waits go to the shared playback; settings
 * and writes are swallowed, and a purge reaches the playback only for the receive side.
 */
#include "replay_device.h"

namespace halvenmark {

namespace {

// A read "without limit" still ends somewhere, as the simulated devices' do.
constexpr double unlimited_wait = 3600;

}  // namespace

void replay_device::set_timeouts(uint32_t read_ms, uint32_t) {
    check("FT_SetTimeouts");
    // Milliseconds to seconds; 0 makes read wait up to unlimited_wait instead.
    read_timeout_ = read_ms / 1000.0;
}

size_t replay_device::read(uint8_t* buffer, size_t wanted) {
    check("FT_Read");
    return playback_.read(buffer, wanted, read_timeout_ > 0 ? read_timeout_ : unlimited_wait);
}

size_t replay_device::write(const uint8_t*, size_t count) {
    check("FT_Write");
    return count;
}

uint32_t replay_device::queue_status() {
    check("FT_GetQueueStatus");
    return static_cast<uint32_t>(playback_.waiting());
}

ftdi_status replay_device::status() {
    check("FT_GetStatus");
    return ftdi_status{.rx_bytes = static_cast<uint32_t>(playback_.waiting())};
}

void replay_device::purge(uint32_t mask) {
    check("FT_Purge");
    if (mask & d2xx_purge::rx) playback_.purge();
}

bool replay_device::wait_for_bytes(wake_signal& wake, double seconds) {
    check("FT_GetQueueStatus");
    // Returns true whatever happened: whether bytes came shows in queue_status afterwards.
    playback_.wait(wake, seconds);
    return true;
}

void replay_device::close() {
    check("FT_Close");
    closed_ = true;
}

void replay_device::check(const char* operation) const {
    if (closed_) throw d2xx_error(d2xx_status::invalid_handle, operation);
}

}  // namespace halvenmark
