/*
 * Implements an open handle on a simulated device. Nearly every call goes through `enter`, which
 * takes the bus's lock, applies the plugs and unplugs due, checks that the handle is neither
 * closed nor from an earlier plug generation, and produces the device's output up to now. A read
 * works out when the wanted bytes become readable through `settle_delivery`, sleeps on the clock
 * with the lock released, then applies events and checks the handle again before taking bytes. A
 * plug or unplug due earlier than the bytes cuts the sleep short and the wait starts over.
 */
#include "sim_handle.h"

#include <algorithm>

namespace halvenmark::sim {

namespace {

// A read "without limit" that nothing can ever satisfy still has to end somewhere.
constexpr double unlimited_wait = 3600;

// Turns a rejected argument into the invalid-parameter status.
void require(bool ok, const char* operation) {
    if (!ok) throw d2xx_error(d2xx_status::invalid_parameter, operation);
}

}  // namespace

sim_handle::sim_handle(device_bus& bus, sim_device& device)
    : bus_(bus), device_(device), generation_(device.plug_generation_) {}

sim_handle::~sim_handle() {
    lock hold(bus_.mutex_);
    // Dropping the handle without `close` still closes the device, but only if it was not closed
    // already and the device has not been unplugged since.
    if (!closed_ && device_.plug_generation_ == generation_) device_.host_close(now());
}

void sim_handle::check(const char* operation) const {
    // Closed is checked before unplugged, so a closed handle reports invalid handle even after an
    // unplug.
    if (closed_) throw d2xx_error(d2xx_status::invalid_handle, operation);
    if (device_.plug_generation_ != generation_) throw d2xx_error(d2xx_status::io_error, operation);
}

sim_handle::lock sim_handle::enter(const char* operation) {
    lock hold(bus_.mutex_);
    bus_.apply_events();
    check(operation);
    device_.produce_until(now());
    // The lock is moved out to the caller, which keeps it for the rest of the call.
    return hold;
}

void sim_handle::set_latency_timer(uint8_t milliseconds) {
    lock hold = enter("FT_SetLatencyTimer");
    // Latencies below 2 ms are rejected after the log of earlier calls, so a rejected value is not
    // logged.
    require(milliseconds >= 2, "FT_SetLatencyTimer");
    device_.host_.latency_ms = milliseconds;
    device_.line_.set_latency(milliseconds / 1000.0);
    device_.log_call(now(), "latency_timer", {milliseconds});
}

void sim_handle::set_baud_rate(uint32_t baud) {
    lock hold = enter("FT_SetBaudRate");
    // Rates outside the range throw the invalid baud rate status; the device's own rate is
    // unchanged either way.
    if (baud < 183 || baud > 3000000) throw d2xx_error(d2xx_status::invalid_baud_rate, "FT_SetBaudRate");
    device_.host_.baud = baud;
    device_.log_call(now(), "baud_rate", {baud});
}

void sim_handle::set_data_characteristics(uint8_t bits, uint8_t stop, uint8_t parity) {
    lock hold = enter("FT_SetDataCharacteristics");
    require((bits == 7 || bits == 8) && (stop == 0 || stop == 2) && parity <= 4, "FT_SetDataCharacteristics");
    device_.host_.bits = bits;
    device_.host_.stop = stop;
    device_.host_.parity = parity;
    device_.log_call(now(), "data_characteristics", {bits, stop, parity});
}

void sim_handle::set_flow_control(uint16_t flow, uint8_t xon, uint8_t xoff) {
    lock hold = enter("FT_SetFlowControl");
    // Any flow value other than these four throws invalid parameter.
    require(flow == 0 || flow == 0x100 || flow == 0x200 || flow == 0x400, "FT_SetFlowControl");
    device_.host_.flow = flow;
    device_.log_call(now(), "flow_control", {flow, xon, xoff});
}

void sim_handle::set_timeouts(uint32_t read_ms, uint32_t write_ms) {
    lock hold = enter("FT_SetTimeouts");
    device_.host_.read_timeout_ms = read_ms;
    device_.host_.write_timeout_ms = write_ms;
    device_.log_call(now(), "timeouts", {read_ms, write_ms});
}

double sim_handle::settle_delivery(size_t wanted, double deadline) {
    // Output is produced one sending at a time, so that nothing is sent ahead of the clock
    // that a write could still change, until the wanted-th byte's delivery is final: a
    // sending that starts later cannot fill its packet any sooner.
    double produced = now();
    // Empty when the wanted-th byte is not yet queued or its delivery time is not yet known.
    std::optional<double> ready = device_.line_.delivery_of(wanted);
    while (produced < deadline && (!ready || produced < *ready)) {
        // Each step goes no further than the deadline, the known delivery time, or the device's
        // next sending, so output is made one sending at a time; e.g. with next_emission 0.3,
        // deadline 1.0 and nothing ready, the device is produced to 0.3 and checked again.
        produced =
            std::min({deadline, ready.value_or(deadline), std::max(produced, device_.next_emission())});
        device_.produce_until(produced);
        ready = device_.line_.delivery_of(wanted);
    }
    // If the byte would only be readable after the deadline, the deadline is returned instead.
    return ready && *ready <= deadline ? *ready : deadline;
}

size_t sim_handle::read(uint8_t* buffer, size_t wanted) {
    lock hold = enter("FT_Read");
    const uint32_t ms = device_.host_.read_timeout_ms;
    // A read timeout of 0 waits up to `unlimited_wait`; 250 ms gives a deadline of now + 0.25 s.
    const double deadline = now() + (ms == 0 ? unlimited_wait : ms / 1000.0);
    for (;;) {
        double wake = settle_delivery(wanted, deadline);
        // A plug or unplug due before the bytes ends the sleep early; after it is applied, `check`
        // throws if the device went away, otherwise the loop settles again.
        const bool event_first = bus_.next_event_time() < wake;
        if (event_first) wake = bus_.next_event_time();
        const double current = now();
        if (wake > current) {
            // The lock is released while sleeping so other threads, such as tests injecting
            // faults, can reach the bus.
            hold.unlock();
            bus_.time_.sleep(wake - current);
            hold.lock();
        }
        bus_.apply_events();
        check("FT_Read");
        // The clock may land a rounding step short of the byte it was asked to wait for.
        if (!event_first) return device_.line_.take(std::max(now(), wake), buffer, wanted);
    }
}

bool sim_handle::wait_for_bytes(wake_signal& wake, double seconds) {
    double until = 0;
    try {
        lock hold = enter("FT_GetQueueStatus");
        until = std::min(settle_delivery(1, now() + seconds), bus_.next_event_time());
    } catch (const d2xx_error&) {
        return true;  // the link is gone: the next call says so
    }
    bus_.time_.sleep_unless_woken(wake, until - now());
    return true;
}

double sim_handle::next_delivery(double deadline) {
    lock hold = enter("FT_GetQueueStatus");
    // The byte after those readable now: with 3 delivered, this asks when the 4th becomes
    // readable.
    return std::min(settle_delivery(device_.line_.delivered(now()) + 1, deadline), bus_.next_event_time());
}

size_t sim_handle::write(const uint8_t* data, size_t count) {
    lock hold = enter("FT_Write");
    // The full count is reported as written, even when the device cannot understand the bytes.
    device_.host_write_bytes(now(), data, count);
    return count;
}

uint32_t sim_handle::queue_status() {
    lock hold = enter("FT_GetQueueStatus");
    return static_cast<uint32_t>(device_.line_.delivered(now()));
}

ftdi_status sim_handle::status() {
    lock hold = enter("FT_GetStatus");
    ftdi_status s;
    s.rx_bytes = static_cast<uint32_t>(device_.line_.delivered(now()));
    return s;
}

void sim_handle::purge(uint32_t mask) {
    lock hold = enter("FT_Purge");
    // Only the receive bit empties the line; the call is logged whatever the mask.
    if (mask & d2xx_purge::rx) device_.line_.purge();
    device_.log_call(now(), "purge", {mask});
}

void sim_handle::close() {
    lock hold(bus_.mutex_);
    bus_.apply_events();
    if (closed_) throw d2xx_error(d2xx_status::invalid_handle, "FT_Close");
    // Set before the unplug check, so after an I/O error a second close reports invalid handle and
    // the destructor does not close the device again.
    closed_ = true;
    if (device_.plug_generation_ != generation_) throw d2xx_error(d2xx_status::io_error, "FT_Close");
    device_.host_close(now());
}

}  // namespace halvenmark::sim
