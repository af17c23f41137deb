#include <iostream>

#include "director.h"

namespace halvenmark {

// The lidar frames and the maximum-range digits go straight to the device, past the link's
// own error handling; a failure here means the device is gone.

void directorClass::write_to_device(const std::vector<uint8_t>& bytes) {
    if (!sensor_link) throw d2xx_error(d2xx_status::device_not_opened, "FT_Write");
    sensor_link->write_bytes(bytes);
}

std::optional<uint8_t> directorClass::read_from_device() {
    if (!sensor_link) throw d2xx_error(d2xx_status::device_not_opened, "FT_Read");
    return sensor_link->read_one_byte();
}

void directorClass::lose_link(const std::string& log_text, const std::exception& error) {
    // The director goes on; the next cycle finds no sensor and asks the operator for one.
    std::cout << "Device lost during a command: " << error.what() << std::endl;
    post_log(log_text);
    if (sensor_link) sensor_link->disconnect();
}

}  // namespace halvenmark
