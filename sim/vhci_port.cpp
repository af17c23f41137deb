#include "vhci_port.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

namespace halvenmark::sim {

namespace {

constexpr unsigned full_speed = 2;
constexpr int free_port_state = 4;

// A high-speed root-hub port with nothing on it, from the controller's status table
// ("hs  0000 004 000 ..."); -1 when none is.
int free_port(const std::filesystem::path& controller) {
    std::ifstream status(controller / "status");
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        std::string hub;
        int port = -1, state = -1;
        if (fields >> hub >> port >> state && hub == "hs" && state == free_port_state) return port;
    }
    return -1;
}

bool write_text(const std::filesystem::path& file, const std::string& text) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool done = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int error = errno;
    ::close(fd);
    errno = error;
    return done;
}

}  // namespace

int vhci_port::attach_full_speed(unsigned devid) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw std::system_error(errno, std::generic_category(), "socketpair");
    // A port just let go is free again once the host has shut its connection down.
    int error = EBUSY;
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = free_port(controller_);
        if (port >= 0) {
            const std::string request = std::to_string(port) + " " + std::to_string(ends[1]) + " " +
                                        std::to_string(devid) + " " + std::to_string(full_speed);
            if (write_text(controller_ / "attach", request)) {
                // The host holds its own reference to its end now.
                ::close(ends[1]);
                return ends[0];
            }
            error = errno;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(ends[0]);
    ::close(ends[1]);
    throw std::system_error(error, std::generic_category(), "attach to " + controller_.string());
}

}  // namespace halvenmark::sim
