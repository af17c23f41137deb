#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "clock.h"
#include "serial_line.h"

namespace halvenmark::sim {

// Told of every sending a device puts on the wire: its serial number, when its last stop bit
// ends, and its bytes. For measurements outside the program (how long a line takes to reach
// the screen); called with the bus's lock held.
using transmit_trace = std::function<void(const std::string& serial, double end, std::string_view bytes)>;

// One call the host made to set up or tear down the line, for tests to assert on.
// `call` is one of "open", "latency_timer", "baud_rate", "data_characteristics",
// "flow_control", "timeouts", "purge", "close"; `values` are the call's arguments in order
// (data_characteristics: bits, stop, parity; flow_control: flow, xon, xoff; timeouts:
// read ms, write ms; purge: mask; open and close: none).
struct setting_call {
    double time = 0;
    std::string call;
    std::vector<uint32_t> values;
};

// One write of the host, with the time it was made.
struct host_write {
    double time = 0;
    std::vector<uint8_t> bytes;
};

// The host's side of the line. Opening a device puts it back to these defaults.
struct host_settings {
    uint32_t baud = 9600;
    uint8_t bits = 8, stop = 0, parity = 0;
    uint16_t flow = 0;
    uint32_t read_timeout_ms = 0, write_timeout_ms = 0;  // 0: wait without limit
    uint8_t latency_ms = 16;
};

// What every simulated FTDI device shares: its identity, the wire to the host, the record
// of what the host did, and the faults a test can inject. The devices live in a
// `device_bus`, which owns them and guards them with one lock; every public call here may
// come from any thread.
class sim_device {
public:
    virtual ~sim_device() = default;
    sim_device(const sim_device&) = delete;
    sim_device& operator=(const sim_device&) = delete;

    const std::string& description() const { return description_; }
    const std::string& serial() const { return serial_; }
    // The rate at which the device itself talks now.
    uint32_t baud() const;
    bool is_plugged() const;
    bool is_open() const;
    // The host's side of the line as the host last set it.
    host_settings host() const;
    uint32_t host_baud() const { return host().baud; }

    // Every byte the host wrote, in order.
    std::vector<uint8_t> written() const;
    // Every write with its time.
    std::vector<host_write> writes() const;
    // Every setting call, in order.
    std::vector<setting_call> settings_log() const;
    // The setting calls named `call`, in order.
    std::vector<setting_call> calls(std::string_view call) const;

    // Sends `bytes` as they stand, as soon as the device's transmitter is free, even when the
    // device is silent (a host at another rate gets them as garbage like everything else).
    void inject_noise(const std::vector<uint8_t>& bytes);
    // A silent device sends nothing at all (command answers included) until set back.
    void set_silent(bool silent);
    // A device that never answers still streams but ignores every command.
    void set_never_answer(bool never);

protected:
    sim_device(clock& time, std::recursive_mutex& mutex, std::string description, std::string serial,
               uint32_t baud);

    // For the devices: the lock every public call takes, the clock, and the attach time.
    std::recursive_mutex& mutex() const { return mutex_; }
    clock& time() const { return time_; }
    double attached_at() const { return attached_at_; }
    // The host is listening, has room for more, and the device is allowed to talk.
    bool delivering() const { return open_ && !silent_ && !line_.full(); }
    bool never_answer() const { return never_answer_; }
    // When the transmitter has sent everything handed to it so far.
    double transmitter_free_at() const { return line_.free_at(); }
    // Puts `bytes` on the wire at `t` (after what is already being sent); nothing while
    // the device is not delivering.
    void transmit(double t, std::string_view bytes);
    void set_device_baud(uint32_t baud);

private:
    friend class device_bus;
    friend class sim_handle;

    // Brings the device's output up to time `t`; only emits what starts at or before `t`.
    virtual void produce_until(double t) = 0;
    // When the device will next start sending, as things stand; infinity for never.
    virtual double next_emission() const = 0;
    // A byte from the host, understood by the device, arriving at `t`.
    virtual void receive(uint8_t byte, double t) = 0;
    // Plugged in (again): the device starts afresh from its saved settings.
    virtual void power_on(double t) = 0;

    // Host side, called by the bus and the open handle with the lock held.
    bool host_in_step() const;
    void host_open(double t);
    void host_close(double t);
    void host_write_bytes(double t, const uint8_t* data, size_t count);
    void log_call(double t, std::string call, std::vector<uint32_t> values);
    void unplug(double t);
    void plug(double t);

    clock& time_;
    std::recursive_mutex& mutex_;
    std::string description_;
    std::string serial_;
    double attached_at_;
    uint32_t device_baud_;
    serial_line line_;
    host_settings host_;
    const transmit_trace* trace_ = nullptr;  // the bus's, set when attached
    bool plugged_ = true;
    bool open_ = false;
    bool silent_ = false;
    bool never_answer_ = false;
    uint64_t plug_generation_ = 0;
    std::vector<host_write> writes_;
    std::vector<setting_call> settings_log_;
};

}  // namespace halvenmark::sim
