#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pty_port.h"
#include "serial_port_listing.h"
#include "sim_bus.h"

namespace halvenmark::sim {

// The devices of a bus served on pseudo-terminals, and listed as the kernel would list USB
// serial ports, so the program's kernel serial backend can run against them unchanged:
//
//   wall_clock time;
//   sim::device_bus bus(time);
//   bus.attach_lidar({.serial = "L1", .baud = 460800});
//   sim::pty_simulator ports(bus);
//   serial_port_driver driver(ports);   // opens /dev/pts/N for "L1"
//   bus.unplug("L1");                    // the host's port hangs up; the listing drops it
//
// The bus must run on the wall clock and outlive the simulator. Unplugs and plugs go to the
// bus as before; the listing reflects them when it answers.
class pty_simulator final : public serial_port_listing {
public:
    explicit pty_simulator(device_bus& bus);
    ~pty_simulator() override;

    // The devices plugged in now, in the bus's order, with the FTDI identity the bus gives
    // them. Devices attached to the bus later are served from their first listing on.
    std::vector<serial_port_entry> ports() override;

private:
    pty_port& port_for(const std::string& serial);

    device_bus& bus_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<pty_port>> ports_;
};

}  // namespace halvenmark::sim
