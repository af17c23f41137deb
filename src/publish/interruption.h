#pragma once

#include <sys/socket.h>

#include <mutex>

namespace halvenmark {

// Lets another thread end a connection attempt's blocking steps at once: the waits that ask
// interrupted(), and the socket attached meanwhile, which is shut down (that ends a connect
// or a read blocked on it).
class interruption {
public:
    void interrupt() {
        std::lock_guard lock(mutex_);
        interrupted_ = true;
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    }
    bool interrupted() const {
        std::lock_guard lock(mutex_);
        return interrupted_;
    }
    // Until detach(), which must come before the socket is closed.
    void attach(int fd) {
        std::lock_guard lock(mutex_);
        fd_ = fd;
        if (interrupted_) ::shutdown(fd_, SHUT_RDWR);
    }
    void detach() {
        std::lock_guard lock(mutex_);
        fd_ = -1;
    }

private:
    mutable std::mutex mutex_;
    bool interrupted_ = false;
    int fd_ = -1;
};

}  // namespace halvenmark
