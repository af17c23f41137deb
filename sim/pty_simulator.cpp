/*
 * Lists the bus's plugged devices as kernel serial ports, each serial served by its own pty_port.
 * A listing takes the bus's snapshot, creates a port for any serial seen for the first time, then
 * asks every port for its current path and leaves out devices whose pair is closed by then.
 */
#include "pty_simulator.h"

#include <map>

namespace halvenmark::sim {

// Listing once here opens pairs for the devices already attached.
pty_simulator::pty_simulator(device_bus& bus) : bus_(bus) { ports(); }

pty_simulator::~pty_simulator() = default;

// Called under mutex_; ports are never removed, so a replugged serial keeps its port.
pty_port& pty_simulator::port_for(const std::string& serial) {
    for (auto& port : ports_)
        if (port->serial() == serial) return *port;
    return *ports_.emplace_back(std::make_unique<pty_port>(bus_, serial));
}

std::vector<serial_port_entry> pty_simulator::ports() {
    std::lock_guard hold(mutex_);
    std::vector<ftdi_device_info> plugged;
    const uint32_t count = bus_.create_device_info_list();
    for (uint32_t index = 0; index < count; ++index) plugged.push_back(bus_.device_info_detail(index));
    for (const ftdi_device_info& info : plugged) port_for(info.serial);

    // Every port catches up, so an unplugged device's pair is closed by the time the host looks.
    std::map<std::string, std::string> paths;
    for (auto& port : ports_) paths[port->serial()] = port->current_path();

    std::vector<serial_port_entry> entries;
    for (const ftdi_device_info& info : plugged) {
        const std::string& path = paths[info.serial];
        if (path.empty()) continue;  // unplugged again meanwhile
        entries.push_back({path, info.description, info.serial, static_cast<uint16_t>(info.id >> 16),
                           static_cast<uint16_t>(info.id & 0xFFFF), info.location});
    }
    return entries;
}

}  // namespace halvenmark::sim
