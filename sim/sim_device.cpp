/*
 * Implements the shared part of every simulated device: the getters copy state under the bus's
 * recursive lock, and the fault setters first produce output up to now, so that what was due
 * before the change goes out under the old setting. The host-side calls (open, close, write,
 * unplug, plug) run with that lock already held by the bus or an open handle. Host writes are
 * always recorded, but they reach the device's `receive` byte by byte only when the host's line
 * settings match the device. Unplugging bumps a generation counter that open handles compare
 * against their own.
 */
#include "sim_device.h"

namespace halvenmark::sim {

using lock = std::lock_guard<std::recursive_mutex>;

sim_device::sim_device(clock& time, std::recursive_mutex& mutex, std::string description, std::string serial,
                       uint32_t baud)
    : time_(time),
      mutex_(mutex),
      description_(std::move(description)),
      serial_(std::move(serial)),
      attached_at_(time.steady()),
      device_baud_(baud) {
    // The wire starts at the device's own rate; the host's rate is kept apart in `host_` and
    // compared in `host_in_step`.
    line_.set_baud(baud);
}

uint32_t sim_device::baud() const {
    lock hold(mutex_);
    return device_baud_;
}

bool sim_device::is_plugged() const {
    lock hold(mutex_);
    return plugged_;
}

bool sim_device::is_open() const {
    lock hold(mutex_);
    return open_;
}

host_settings sim_device::host() const {
    lock hold(mutex_);
    return host_;
}

std::vector<uint8_t> sim_device::written() const {
    lock hold(mutex_);
    std::vector<uint8_t> all;
    // Joins the writes in the order they were made, e.g. writes "AB" then "C" give "ABC".
    for (const host_write& w : writes_) all.insert(all.end(), w.bytes.begin(), w.bytes.end());
    return all;
}

std::vector<host_write> sim_device::writes() const {
    lock hold(mutex_);
    return writes_;
}

std::vector<setting_call> sim_device::settings_log() const {
    lock hold(mutex_);
    return settings_log_;
}

std::vector<setting_call> sim_device::calls(std::string_view call) const {
    lock hold(mutex_);
    std::vector<setting_call> named;
    for (const setting_call& c : settings_log_)
        if (c.call == call) named.push_back(c);
    return named;
}

void sim_device::inject_noise(const std::vector<uint8_t>& bytes) {
    lock hold(mutex_);
    const double now = time_.steady();
    // Produces pending output first, so the noise queues behind what the device already owed up to
    // now; the last argument tells the line whether the host is out of step.
    produce_until(now);
    if (open_)
        line_.transmit(now, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                       !host_in_step());
}

void sim_device::set_silent(bool silent) {
    lock hold(mutex_);
    // Output due up to now is produced under the old setting; the new one applies from this
    // moment.
    produce_until(time_.steady());
    silent_ = silent;
}

void sim_device::set_never_answer(bool never) {
    lock hold(mutex_);
    produce_until(time_.steady());
    never_answer_ = never;
}

void sim_device::set_garbage_answers(bool garbage) {
    lock hold(mutex_);
    produce_until(time_.steady());
    garbage_answers_ = garbage;
}

void sim_device::transmit(double t, std::string_view bytes) {
    if (!delivering()) return;
    line_.transmit(t, bytes, !host_in_step());
    // The line keeps steady time; the trace tells the time of day, as what it is matched with
    // outside the program does.
    if (trace_ && *trace_) (*trace_)(serial_, line_.free_at() + time_.now() - time_.steady(), bytes);
}

void sim_device::set_device_baud(uint32_t baud) {
    device_baud_ = baud;
    line_.set_baud(baud);
}

bool sim_device::host_in_step() const {
    // In step only at the device's rate with 8 bits, stop 0 and parity 0, which are the defaults a
    // fresh open sets.
    return host_.baud == device_baud_ && host_.bits == 8 && host_.stop == 0 && host_.parity == 0;
}

void sim_device::host_open(double t) {
    produce_until(t);
    // Opening resets the host side to the defaults and turns the latency from ms into seconds (16
    // becomes 0.016), then drops anything left on the line.
    host_ = host_settings{};
    line_.set_latency(host_.latency_ms / 1000.0);
    line_.purge();
    open_ = true;
    log_call(t, "open", {});
}

void sim_device::host_close(double t) {
    produce_until(t);
    open_ = false;
    line_.purge();
    log_call(t, "close", {});
}

void sim_device::host_write_bytes(double t, const uint8_t* data, size_t count) {
    produce_until(t);
    // Recorded even when the device cannot understand it, so tests see every write.
    writes_.push_back({t, std::vector<uint8_t>(data, data + count)});
    // A device listening at another rate or format hears only garbage, which no command
    // parser takes.
    if (!host_in_step()) return;
    // Ten bit times per byte at the host's rate; at 9600 baud each byte takes about 1.04 ms, and
    // byte k arrives at t + (k+1) of them.
    const double byte_time = 10.0 / host_.baud;
    for (size_t k = 0; k < count; ++k) receive(data[k], t + static_cast<double>(k + 1) * byte_time);
}

void sim_device::log_call(double t, std::string call, std::vector<uint32_t> values) {
    settings_log_.push_back({t, std::move(call), std::move(values)});
}

void sim_device::unplug(double t) {
    produce_until(t);
    plugged_ = false;
    open_ = false;
    // Open handles remember the generation they were opened in; the increment makes each of them
    // fail with the I/O error status from now on.
    ++plug_generation_;
    line_.purge();
}

void sim_device::plug(double t) {
    // No output is produced up to `t` first; `power_on` restarts the device from its saved
    // settings.
    plugged_ = true;
    power_on(t);
}

}  // namespace halvenmark::sim
