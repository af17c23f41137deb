#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "serial_port_listing.h"

namespace halvenmark {

// A port's place among the serial ports of its USB device (a dual-port chip has two).
struct usb_port_position {
    unsigned index = 0;  // 0 for the port on the lowest interface
    unsigned count = 1;
};

// Where the terminal `tty_name` (ttyUSB0) sits on its USB device, read from sysfs under
// `sysfs_root`; no value when sysfs does not show it on a USB interface.
std::optional<usb_port_position> find_usb_port_position(const std::filesystem::path& sysfs_root,
                                                        const std::string& tty_name);

// What the kernel knows of one USB serial port.
struct usb_port_facts {
    std::string path;
    std::string product;  // the USB product string; empty when the device has none
    std::string serial;   // the USB serial number; empty when the device has none
    uint16_t vendor_id = 0;
    uint16_t product_id = 0;
    int bus = 0;
    int address = 0;
    usb_port_position position;
};

// The listing entry, named as D2XX names it: on a device with several ports the port letter
// (A, B, ...) follows the description and the serial number, so each port has a serial
// number of its own to be opened by.
serial_port_entry usb_port_entry(const usb_port_facts& facts);

}  // namespace halvenmark
