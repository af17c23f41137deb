/*
 * Opens a serial device node for this program's sole use and turns open failures into the
 * program's error types. open_serial_port opens the node non-blocking and without it becoming the
 * controlling terminal. It then takes an advisory lock, sets exclusive mode, makes the line raw
 * and flushes both queues. If any step after the open throws, the descriptor is closed before the
 * error is passed on.
 */
#include "port_open.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ftdi_driver.h"
#include "line_settings.h"

namespace halvenmark {

namespace {

[[noreturn]] void refuse_open(const std::string& path, int error) {
    if (error == EACCES || error == EPERM) throw device_access_denied(access_advice(path));
    // ENOENT, ENODEV and ENXIO mean no device stands behind the node, so they give
    // device_not_found; any other errno, such as EBUSY from a port in exclusive mode, gives
    // device_not_opened.
    const bool gone = error == ENOENT || error == ENODEV || error == ENXIO;
    throw d2xx_error(gone ? d2xx_status::device_not_found : d2xx_status::device_not_opened, "open " + path,
                     std::strerror(error));
}

}  // namespace

std::string access_advice(const std::string& path) {
    return "Permission denied: the sensor at " + path +
           " cannot be opened.\n"
           "To get access, install the halvenmark package, whose udev rule gives the user at the computer "
           "access to FTDI devices, then unplug the sensor and plug it in again;\n"
           "or add your user to the dialout group (sudo usermod -aG dialout $USER) and log in again.\n";
}

int open_serial_port(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) refuse_open(path, errno);
    try {
        // The advisory lock is what serial programs agree on; exclusive mode also keeps out
        // programs that do not lock (though not the superuser).
        if (flock(fd, LOCK_EX | LOCK_NB) != 0)
            throw d2xx_error(d2xx_status::device_not_opened, "open " + path, "in use by another program");
        ioctl(fd, TIOCEXCL);
        make_line_raw(fd);
        if (ioctl(fd, TCFLSH, TCIOFLUSH) != 0)
            throw d2xx_error(d2xx_status::io_error, "purge " + path, std::strerror(errno));
        return fd;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

}  // namespace halvenmark
