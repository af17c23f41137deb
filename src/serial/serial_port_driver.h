#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ftdi_driver.h"
#include "serial_port_listing.h"

namespace halvenmark {

// The D2XX driver seam over the kernel's serial devices: the device list comes from a port
// listing, and a device is opened by its USB serial number through its device node. Works
// while the kernel's FTDI driver holds the chip, which D2XX cannot.
class serial_port_driver final : public ftdi_driver {
public:
    // `listing` must outlive the driver. Latency timers are looked for under `sysfs_root`.
    explicit serial_port_driver(serial_port_listing& listing, std::filesystem::path sysfs_root = "/sys");

    uint32_t create_device_info_list() override;
    // The entry of the last list: its USB ids as D2XX's id, its place as the location. The
    // chip type and whether another program holds the port are not known here: both 0.
    ftdi_device_info device_info_detail(uint32_t index) override;
    // Looks the serial number up in a fresh listing (a port replugged since the last list has a
    // new node) and opens that port.
    std::unique_ptr<ftdi_device> open_by_serial_number(const std::string& serial) override;

private:
    serial_port_listing& listing_;
    std::filesystem::path sysfs_root_;
    std::vector<serial_port_entry> snapshot_;
};

}  // namespace halvenmark
