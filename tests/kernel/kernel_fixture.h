#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sim_bus.h"
#include "usb_port_listing.h"
#include "usbip_chip.h"
#include "wall_wait.h"

namespace halvenmark::testing {

// Simulated sensors as FT232R chips on the kernel's virtual USB bus, reached through the
// kernel's own FTDI driver and the serial backend's real USB listing. Runs as root inside the
// rig's guest (tests/kernel/rig.sh), where vhci-hcd and ftdi_sio are loaded; on the wall clock.
class kernel_fixture : public ::testing::Test {
protected:
    wall_clock time;
    sim::device_bus bus{time};
    std::unique_ptr<sim::usbip_simulator> chips;
    usb_port_listing listing;

    void SetUp() override {
        if (!std::filesystem::exists("/sys/devices/platform/vhci_hcd.0/attach"))
            GTEST_SKIP() << "no USB/IP virtual host controller: these tests run in the kernel rig's guest";
    }
    void TearDown() override { chips.reset(); }

    // Attaches every device of the bus as a chip.
    void plug_in() { chips = std::make_unique<sim::usbip_simulator>(bus); }

    // The kernel's port of the chip with this serial number, once the driver has bound it.
    std::optional<serial_port_entry> port_of(const std::string& serial, double seconds = 20) {
        std::optional<serial_port_entry> found;
        eventually(
            [&] {
                for (const serial_port_entry& port : listing.ports())
                    if (port.serial == serial) found = port;
                return found.has_value();
            },
            seconds);
        return found;
    }

    // The text of a sysfs attribute of a ttyUSB port, without its line end.
    static std::string port_attribute(const std::string& path, const std::string& name) {
        const std::string tty = std::filesystem::path(path).filename().string();
        std::ifstream in("/sys/class/tty/" + tty + "/device/" + name);
        std::string value;
        std::getline(in, value);
        return value;
    }

    // True once `condition` holds, false when it did not within `seconds`.
    static bool eventually(const std::function<bool()>& condition, double seconds = 10) {
        return holds_within(condition, seconds, std::chrono::milliseconds(20));
    }
};

}  // namespace halvenmark::testing
