#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ft232r_control.h"
#include "sim_bus.h"
#include "sim_handle.h"
#include "usbip_wire.h"
#include "vhci_port.h"

namespace halvenmark::sim {

// One simulated device as an FT232R on the kernel's virtual USB bus: while the bus has the
// device plugged in, the chip is attached to vhci-hcd and the kernel's own FTDI driver talks
// to it over USB/IP. Its own thread, on the wall clock, answers the driver's control requests
// (passed on to the device as the line settings they stand for), hands the bulk-out bytes to
// the device and returns the device's bytes in bulk-in packets of two status bytes and up to
// 62 data bytes, when the chip's latency timer runs out or a packet is full. Unplugging the
// device on the bus unplugs the chip; plugging it in again attaches it anew.
class usbip_chip {
public:
    // The bus must run on the wall clock and outlive the chip.
    usbip_chip(device_bus& bus, std::string serial, vhci_port controller = vhci_port());
    ~usbip_chip();
    usbip_chip(const usbip_chip&) = delete;
    usbip_chip& operator=(const usbip_chip&) = delete;

    const std::string& serial() const { return serial_; }
    // Whether the chip is on the host's bus now.
    bool attached();
    // The latency timer the host last set on the chip; no value while not attached.
    std::optional<uint8_t> latency_ms();

private:
    struct pending_in {
        uint32_t seqnum;
        size_t length;
    };

    void run();
    void step();
    void attach();
    void detach();
    // False once the device or the host let go.
    bool carry();
    // Answers every request waiting on the socket; false when the host closed it.
    bool take_requests();
    void answer(const usbip::request& request, const std::vector<uint8_t>& out_data);
    void deliver();
    void send(const std::vector<uint8_t>& message);
    double next_wake();
    void wait_until(double t);

    device_bus& bus_;
    const std::string serial_;
    vhci_port controller_;
    int wake_fd_;

    // The thread's alone.
    std::unique_ptr<sim_handle> handle_;
    std::unique_ptr<ft232r_control> control_;
    int socket_ = -1;
    bool host_let_go_ = false;  // until the device is unplugged on the bus
    std::deque<pending_in> reads_;

    std::mutex mutex_;
    bool attached_ = false;
    std::optional<uint8_t> latency_ms_;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once everything above is in place
};

// Every device of a bus as a chip on the kernel's virtual USB bus, those attached later from the
// next `follow` on.
class usbip_simulator {
public:
    explicit usbip_simulator(device_bus& bus) : bus_(bus) { follow(); }
    void follow();
    usbip_chip& chip(const std::string& serial);

private:
    device_bus& bus_;
    std::vector<std::unique_ptr<usbip_chip>> chips_;
};

}  // namespace halvenmark::sim
