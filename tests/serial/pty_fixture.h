#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pty_simulator.h"
#include "serial_port_driver.h"
#include "sim_bus.h"
#include "wall_wait.h"

namespace halvenmark::testing {

// The kernel serial backend against simulated devices on real pseudo-terminals, on the wall
// clock: attach devices to `bus`, then serve().
class pty_fixture : public ::testing::Test {
protected:
    wall_clock time;
    sim::device_bus bus{time};
    std::unique_ptr<sim::pty_simulator> ports;
    std::unique_ptr<serial_port_driver> driver;

    void serve(const std::filesystem::path& sysfs_root = "/sys") {
        ports = std::make_unique<sim::pty_simulator>(bus);
        driver = std::make_unique<serial_port_driver>(*ports, sysfs_root);
    }

    // The port of the device with this serial number in a fresh listing, or an empty path.
    std::string path_of(const std::string& serial) {
        for (const serial_port_entry& port : ports->ports())
            if (port.serial == serial) return port.path;
        return {};
    }

    // Opened as the sensor link opens a sensor, at `baud`, with the read timeout given.
    std::unique_ptr<ftdi_device> open_line(const std::string& serial, uint32_t baud, uint32_t read_ms = 5) {
        auto device = driver->open_by_serial_number(serial);
        device->set_baud_rate(baud);
        device->set_data_characteristics(8, 0, 0);
        device->set_flow_control(0, 0, 0);
        device->set_timeouts(read_ms, read_ms);
        return device;
    }

    // Everything read over `seconds`.
    static std::vector<uint8_t> read_for(ftdi_device& device, double seconds) {
        std::vector<uint8_t> got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            uint8_t chunk[256];
            got.insert(got.end(), chunk, chunk + device.read(chunk, sizeof chunk));
        }
        return got;
    }

    // True once `condition` holds, false when it did not within `seconds`.
    static bool eventually(const std::function<bool()>& condition, double seconds = 5) {
        return holds_within(condition, seconds, std::chrono::milliseconds(2));
    }
};

}  // namespace halvenmark::testing
