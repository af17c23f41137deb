#pragma once

#include <memory>
#include <string>
#include <vector>

#include "clock.h"
#include "sim_bus.h"

namespace halvenmark::sim::testing {

// Opens a device the way the program does: 8N1, no flow control, the given rate and a
// read timeout.
inline std::unique_ptr<ftdi_device> open_line(device_bus& bus, const std::string& serial, uint32_t baud,
                                              uint32_t read_ms = 5) {
    auto device = bus.open_by_serial_number(serial);
    device->set_baud_rate(baud);
    device->set_data_characteristics(8, 0, 0);
    device->set_flow_control(0, 0, 0);
    device->set_timeouts(read_ms, 5);
    return device;
}

// Everything waiting now.
inline std::string drain(ftdi_device& device) {
    std::string bytes(device.queue_status(), '\0');
    bytes.resize(device.read(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
    return bytes;
}

// Everything that arrives within `seconds` of clock time from now.
inline std::string read_after(ftdi_device& device, clock& time, double seconds) {
    time.sleep(seconds);
    return drain(device);
}

inline std::string text(std::initializer_list<uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

inline void send(ftdi_device& device, const std::string& bytes) {
    device.write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The text cut at every carriage return or line feed, terminators kept.
inline std::vector<std::string> lines_of(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string current;
    for (char c : bytes) {
        current += c;
        if (c == '\r' || c == '\n') lines.push_back(std::exchange(current, {}));
    }
    return lines;
}

}  // namespace halvenmark::sim::testing
