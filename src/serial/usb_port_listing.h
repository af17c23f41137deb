#pragma once

#include <filesystem>

#include "serial_port_listing.h"

namespace halvenmark {

// The USB serial ports the kernel has now, as libserialport lists them, in the order of their
// device names (ttyUSB0, ttyUSB1, ..., ttyUSB10). Throws d2xx_error when the system cannot
// be asked.
class usb_port_listing final : public serial_port_listing {
public:
    explicit usb_port_listing(std::filesystem::path sysfs_root = "/sys")
        : sysfs_root_(std::move(sysfs_root)) {}
    std::vector<serial_port_entry> ports() override;

private:
    std::filesystem::path sysfs_root_;
};

}  // namespace halvenmark
