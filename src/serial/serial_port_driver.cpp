/*
 * Adapts a serial port listing to the driver calls. create_device_info_list stores a snapshot, and
 * device_info_detail indexes into it, so indexes refer to the last listing until the next one.
 * open_by_serial_number ignores the snapshot, asks the listing again, opens the matching node and
 * hands the descriptor to a serial_port_device.
 */
#include "serial_port_driver.h"

#include <algorithm>

#include "port_open.h"
#include "serial_port_device.h"

namespace halvenmark {

serial_port_driver::serial_port_driver(serial_port_listing& listing, std::filesystem::path sysfs_root)
    : listing_(listing), sysfs_root_(std::move(sysfs_root)) {}

uint32_t serial_port_driver::create_device_info_list() {
    snapshot_ = listing_.ports();
    return static_cast<uint32_t>(snapshot_.size());
}

ftdi_device_info serial_port_driver::device_info_detail(uint32_t index) {
    if (index >= snapshot_.size()) throw d2xx_error(d2xx_status::device_not_found, "device details");
    const serial_port_entry& port = snapshot_[index];
    ftdi_device_info info;
    info.index = index;
    // Vendor in the high 16 bits, product in the low: vendor 0x1234 and product 0x5678 give
    // 0x12345678.
    info.id = static_cast<uint32_t>(port.vendor_id) << 16 | port.product_id;
    info.location = port.location;
    info.serial = port.serial;
    info.description = port.description;
    return info;
}

std::unique_ptr<ftdi_device> serial_port_driver::open_by_serial_number(const std::string& serial) {
    const std::vector<serial_port_entry> ports = listing_.ports();
    // The first match wins; the ports of one multi-port chip differ by the letter added to their
    // serial numbers.
    const auto port = std::find_if(ports.begin(), ports.end(),
                                   [&](const serial_port_entry& p) { return p.serial == serial; });
    if (port == ports.end())
        throw d2xx_error(d2xx_status::device_not_found, "open",
                         "no serial port with serial number " + serial);
    const int fd = open_serial_port(port->path);
    return std::make_unique<serial_port_device>(fd, port->path, sysfs_root_);
}

}  // namespace halvenmark
