#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace halvenmark::testing {

// A TCP socket listening on 127.0.0.1, on a port the system picked. Alone, it is a broker
// that takes connections and never answers, as one behind a black hole does.
class loopback_listener {
public:
    loopback_listener() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(fd_, 16);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~loopback_listener() { ::close(fd_); }
    loopback_listener(const loopback_listener&) = delete;
    loopback_listener& operator=(const loopback_listener&) = delete;

    int fd() const { return fd_; }
    std::string url(bool tls = false) const {
        return std::string(tls ? "mqtts://" : "mqtt://") + "127.0.0.1:" + std::to_string(port_);
    }

private:
    int fd_;
    uint16_t port_ = 0;
};

}  // namespace halvenmark::testing
