#pragma once

#include <unistd.h>

namespace halvenmark {

// A file descriptor closed when it goes out of scope; -1 holds nothing.
class owned_fd {
public:
    explicit owned_fd(int fd) : fd_(fd) {}
    ~owned_fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    owned_fd(const owned_fd&) = delete;
    owned_fd& operator=(const owned_fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace halvenmark
