#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvenmark {

// One serial port with a USB identity, as the kernel presents an FTDI chip's port.
struct serial_port_entry {
    std::string path;         // the device node, e.g. /dev/ttyUSB0
    std::string description;  // the USB product string, as D2XX reports the description
    std::string serial;       // the USB serial number
    uint16_t vendor_id = 0;
    uint16_t product_id = 0;
    uint32_t location = 0;  // USB bus << 16 | device address << 8 | port on the device
};

// Which serial ports are attached now. The program asks the kernel (through libserialport);
// tests and the demo ask the simulator, which serves its devices on pseudo-terminals.
// Ports without a USB identity are left out; a chip with several ports gives one entry per
// port, with D2XX's port letter after its description and serial number.
class serial_port_listing {
public:
    virtual ~serial_port_listing() = default;
    virtual std::vector<serial_port_entry> ports() = 0;
};

}  // namespace halvenmark
