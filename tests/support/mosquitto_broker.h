#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "child_process.h"

namespace halvenmark::testing {

// A port on 127.0.0.1 that nothing listens on just now.
inline uint16_t free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

inline bool accepts_connections(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// The real broker, on 127.0.0.1 and a free port, with a configuration of the test's own:
// `listener_settings` go right under the listener line (TLS files, password file). It keeps
// its sessions and retained messages in `folder` across a stop and a start.
class mosquitto_broker {
public:
    mosquitto_broker(std::filesystem::path folder,
                     const std::string& listener_settings = "allow_anonymous true\n")
        : folder_(std::move(folder)), port_(free_port()) {
        std::filesystem::create_directories(folder_);
        std::ofstream config(folder_ / "mosquitto.conf");
        // Started as root it would drop to a user that cannot write the test's folder.
        if (::geteuid() == 0) config << "user root\n";
        config << "persistence true\npersistence_location " << folder_.string() << "/\n"
               << "log_dest file " << (folder_ / "mosquitto.log").string() << "\n"
               << "listener " << port_ << " 127.0.0.1\n"
               << listener_settings;
        config.close();
        start();
    }
    ~mosquitto_broker() { stop(); }

    void start() {
        process_ = std::make_unique<child_process>(
            "/usr/sbin/mosquitto", std::vector<std::string>{"-c", (folder_ / "mosquitto.conf").string()},
            folder_, std::vector<std::string>{}, folder_ / "stdout.log");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!accepts_connections(port_)) {
            if (process_->wait(0) || std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("mosquitto did not start on port " + std::to_string(port_));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // As its service manager stops it; it writes its sessions to the folder on the way out.
    void stop() {
        if (!process_) return;
        process_->send(SIGTERM);
        if (!process_->wait(10)) process_->send(SIGKILL);
        process_.reset();
    }

    uint16_t port() const { return port_; }
    std::string url(bool tls = false) const {
        return std::string(tls ? "mqtts://" : "mqtt://") + "127.0.0.1:" + std::to_string(port_);
    }
    std::string server_uri(bool tls = false) const {
        return std::string(tls ? "ssl://" : "tcp://") + "127.0.0.1:" + std::to_string(port_);
    }

private:
    std::filesystem::path folder_;
    uint16_t port_;
    std::unique_ptr<child_process> process_;
};

}  // namespace halvenmark::testing
