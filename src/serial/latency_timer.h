#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace halvenmark {

// How a port's latency timer was set.
enum class latency_route {
    sysfs,             // the FTDI driver's latency_timer attribute took the value
    low_latency_flag,  // the kernel's low-latency flag was set instead (1 ms on the FTDI driver)
    unchanged,         // neither worked; one line on standard output says so
};

// Sets the latency timer of the serial device `path`, open as `fd`: through
// <sysfs_root>/class/tty/<name>/device/latency_timer when that can be written, else through
// the kernel's low-latency flag. Never fails: a port whose latency cannot be set still works,
// only with the kernel's own latency.
latency_route set_latency_timer(int fd, const std::string& path, uint8_t milliseconds,
                                const std::filesystem::path& sysfs_root);

}  // namespace halvenmark
