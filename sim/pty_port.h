#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "line_settings.h"
#include "sim_bus.h"
#include "sim_handle.h"

namespace halvenmark::sim {

// One simulated device served on a pseudo-terminal pair, as the kernel presents a chip's
// port: the host opens the pair's slave side as it would open /dev/ttyUSB0. The port's own
// thread, on the wall clock, writes the device's bytes to the master as the line delivers
// them (in the chip's packets, at the 2 ms latency the program asks for), hands the host's
// bytes to the device, and passes on the host's line settings, read from the pair's terminal
// settings, and its purges of the receive queue; so a host at the wrong rate hears garbage,
// as on the wire. Unplugging the device closes the pair and the host's port hangs up;
// plugging it in again opens a new pair.
class pty_port {
public:
    // The bus must run on the wall clock and outlive the port.
    pty_port(device_bus& bus, std::string serial);
    ~pty_port();
    pty_port(const pty_port&) = delete;
    pty_port& operator=(const pty_port&) = delete;

    const std::string& serial() const { return serial_; }
    // The host's side of the pair while the device is plugged in, empty while it is not.
    // Answers once the port's thread has caught up with the bus.
    std::string current_path();

private:
    void run();
    void step();
    // False once the device is gone (unplugged, perhaps plugged in again since).
    bool carry();
    void attach();
    void detach();
    void end_exclusive_mode_after_host();
    void pass_host_settings();
    void take_host_bytes();
    void give_device_bytes();
    double next_wake();
    void wait_until(double t);
    void wake();

    device_bus& bus_;
    const std::string serial_;
    int wake_fd_;

    // The thread's alone.
    std::unique_ptr<sim_handle> handle_;
    int master_ = -1;
    int held_slave_ = -1;
    std::optional<line_settings> applied_;
    std::vector<uint8_t> bytes_;

    std::mutex mutex_;
    std::condition_variable caught_up_;
    std::string path_;
    uint64_t asked_ = 0;
    uint64_t answered_ = 0;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once everything above is in place
};

}  // namespace halvenmark::sim
