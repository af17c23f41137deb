/*
 * Sets a serial port's latency timer by writing the FTDI driver's sysfs latency_timer attribute
 * for the port's kernel name. When that write fails, it sets the kernel's low-latency flag on the
 * open descriptor instead. It returns which of the two worked, or logs one line and returns
 * unchanged when neither did.
 */
#include "latency_timer.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace halvenmark {

namespace {

// The kernel's name of the device behind `path` (ttyUSB0 for /dev/ttyUSB0 or a by-id link).
std::string tty_name(const std::string& path) {
    // On failure canonical leaves the error in `ignored` and returns an empty path, so the given
    // path's own last component is used.
    std::error_code ignored;
    const std::filesystem::path real = std::filesystem::canonical(path, ignored);
    return (real.empty() ? std::filesystem::path(path) : real).filename().string();
}

// Writes the value in decimal followed by a newline (2 becomes "2\n"). A short write counts as
// failure.
bool write_attribute(const std::filesystem::path& attribute, uint8_t value) {
    const int fd = ::open(attribute.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const std::string text = std::to_string(value) + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// The current settings are read first and only the low-latency bit is added, so the port's other
// flags are kept.
bool ask_for_low_latency(int fd) {
    serial_struct settings{};
    if (ioctl(fd, TIOCGSERIAL, &settings) != 0) return false;
    settings.flags |= ASYNC_LOW_LATENCY;
    return ioctl(fd, TIOCSSERIAL, &settings) == 0;
}

}  // namespace

latency_route set_latency_timer(int fd, const std::string& path, uint8_t milliseconds,
                                const std::filesystem::path& sysfs_root) {
    const std::filesystem::path attribute =
        sysfs_root / "class" / "tty" / tty_name(path) / "device" / "latency_timer";
    if (write_attribute(attribute, milliseconds)) return latency_route::sysfs;
    if (ask_for_low_latency(fd)) return latency_route::low_latency_flag;
    // errno is saved before any output can change it. It describes the refused flag, not the
    // failed sysfs write.
    const int why = errno;
    std::cout << "Latency timer of " << path << " left as the kernel has it: " << attribute
              << " cannot be written and the low-latency flag was refused (" << std::strerror(why) << ")"
              << std::endl;
    return latency_route::unchanged;
}

}  // namespace halvenmark
