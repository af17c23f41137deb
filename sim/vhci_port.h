#pragma once

#include <filesystem>

namespace halvenmark::sim {

// Plugs a device into the kernel's USB/IP virtual host controller (vhci-hcd): the host takes
// over one end of a connected stream socket and speaks USB/IP on it; the device keeps the
// other. Closing the device's end is an unplug as the host sees it. Needs the right to write
// the controller's attach file (root).
class vhci_port {
public:
    explicit vhci_port(std::filesystem::path controller = "/sys/devices/platform/vhci_hcd.0")
        : controller_(std::move(controller)) {}

    // Attaches a full-speed device on a free port and returns the device's end of the socket.
    // Throws std::system_error when no port is free or the controller refuses.
    int attach_full_speed(unsigned devid);

private:
    std::filesystem::path controller_;
};

}  // namespace halvenmark::sim
