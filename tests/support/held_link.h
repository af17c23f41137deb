#pragma once

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "loopback_listener.h"

namespace halvenmark::testing {

// A network path to the broker on 127.0.0.1 that the test can hold, as a link that stalls:
// while held, what the program sends waits here and its connection stays open. When the
// program closes its end, all it sent reaches the broker in order, and the link takes the
// broker's answers until the broker closes, so the broker sees exactly what the program sent
// (a reset would cut it short). One connection at a time; a hold lasts until the program
// closes the connection it was put on.
class held_link {
public:
    explicit held_link(uint16_t broker_port) : broker_port_(broker_port), wake_(::eventfd(0, EFD_CLOEXEC)) {
        thread_ = std::thread([this] { run(); });
    }
    ~held_link() {
        ending_ = true;
        poke();
        thread_.join();
        for (const int fd : {wake_, program_, broker_})
            if (fd >= 0) ::close(fd);
    }
    held_link(const held_link&) = delete;
    held_link& operator=(const held_link&) = delete;

    std::string url() const { return listener_.url(); }
    // Until the program closes its current connection.
    void hold() {
        held_ = true;
        poke();
    }

private:
    void poke() {
        const uint64_t one = 1;
        (void)!::write(wake_, &one, sizeof one);
    }
    static void send_all(int fd, const char* data, size_t size) {
        while (size > 0) {
            const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
            if (sent <= 0) return;
            data += sent;
            size -= static_cast<size_t>(sent);
        }
    }
    void close_fd(int& fd) {
        ::close(fd);
        fd = -1;
    }

    void run() {
        std::vector<char> waiting;  // from the program, not passed on yet
        bool program_gone = false;
        char chunk[65536];
        while (!ending_) {
            std::vector<pollfd> watched = {{wake_, POLLIN, 0}};
            if (broker_ < 0) watched.push_back({listener_.fd(), POLLIN, 0});
            if (program_ >= 0) watched.push_back({program_, POLLIN, 0});
            if (broker_ >= 0) watched.push_back({broker_, POLLIN, 0});
            if (::poll(watched.data(), watched.size(), -1) < 0) return;
            for (const pollfd& p : watched) {
                if (p.revents == 0) continue;
                if (p.fd == wake_) {
                    uint64_t count = 0;
                    (void)!::read(wake_, &count, sizeof count);
                } else if (p.fd == listener_.fd()) {
                    program_ = ::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
                    broker_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    sockaddr_in address{};
                    address.sin_family = AF_INET;
                    address.sin_port = htons(broker_port_);
                    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                    ::connect(broker_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
                    program_gone = false;
                    waiting.clear();
                    held_ = false;
                } else if (p.fd == program_) {
                    const ssize_t got = ::recv(program_, chunk, sizeof chunk, 0);
                    if (got > 0) {
                        waiting.insert(waiting.end(), chunk, chunk + got);
                    } else {
                        close_fd(program_);
                        program_gone = true;
                    }
                } else if (p.fd == broker_) {
                    const ssize_t got = ::recv(broker_, chunk, sizeof chunk, 0);
                    if (got <= 0) {
                        close_fd(broker_);
                        if (program_ >= 0) close_fd(program_);
                    } else if (program_ >= 0) {
                        send_all(program_, chunk, static_cast<size_t>(got));
                    }
                }
            }
            if (broker_ >= 0 && (!held_ || program_gone) && !waiting.empty()) {
                send_all(broker_, waiting.data(), waiting.size());
                waiting.clear();
            }
            if (broker_ >= 0 && program_gone && waiting.empty()) ::shutdown(broker_, SHUT_WR);
        }
    }

    uint16_t broker_port_;
    loopback_listener listener_;
    int wake_;
    int program_ = -1;
    int broker_ = -1;
    std::atomic<bool> held_{false};
    std::atomic<bool> ending_{false};
    std::thread thread_;
};

}  // namespace halvenmark::testing
