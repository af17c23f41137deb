/*
 * Gives tests a driver that lists zero devices and answers any detail lookup or open by serial
 * with a device_not_found error naming the D2XX call.
 */
#pragma once

#include <stdexcept>

#include "ftdi_driver.h"

namespace halvenmark::testing {

// A driver with no device attached.
class empty_driver final : public ftdi_driver {
public:
    uint32_t create_device_info_list() override { return 0; }
    ftdi_device_info device_info_detail(uint32_t) override {
        throw d2xx_error(d2xx_status::device_not_found, "FT_GetDeviceInfoDetail");
    }
    std::unique_ptr<ftdi_device> open_by_serial_number(const std::string&) override {
        throw d2xx_error(d2xx_status::device_not_found, "FT_OpenEx");
    }
};

}  // namespace halvenmark::testing
