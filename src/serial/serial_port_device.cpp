/*
 * Serves the device calls over a kernel serial descriptor. Reads go through a private buffer.
 * take_buffered hands out what lies between begin_ and end_. Only when that is empty does
 * poll_readable wait for the line and fill replace the buffer with one read(). The queue and
 * status counts add the buffered bytes to what the kernel still holds. Writes loop until every
 * byte is queued or the write timeout ends. Every public call except wait_for_bytes first passes
 * through open_fd, so each call after close throws invalid handle.
 */
#include "serial_port_device.h"

#include <asm/termbits.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include "latency_timer.h"
#include "line_settings.h"

namespace halvenmark {

namespace {

// More than the kernel's line buffer holds, so one read() takes everything waiting.
constexpr size_t receive_capacity = 64 * 1024;

// The time left of a D2XX timeout, in poll()'s terms.
class time_limit {
public:
    // A timeout of 0 means no limit. Otherwise the deadline is fixed here, so each retry inside
    // one read or write gets only the time that is left.
    explicit time_limit(uint32_t ms)
        : unlimited_(ms == 0), end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)) {}
    // Milliseconds left, rounded up; -1 without limit; 0 once over.
    int remaining_ms() const {
        if (unlimited_) return -1;
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now());
        return static_cast<int>(std::max<int64_t>(0, left.count()));
    }

private:
    bool unlimited_;
    std::chrono::steady_clock::time_point end_;
};

// poll() reports these in revents without being asked; each means the descriptor can no longer
// serve the line.
constexpr short hang_up = POLLHUP | POLLERR | POLLNVAL;

}  // namespace

serial_port_device::serial_port_device(int fd, std::string path, std::filesystem::path sysfs_root)
    : fd_(fd),
      path_(std::move(path)),
      sysfs_root_(std::move(sysfs_root)),
      receive_(new uint8_t[receive_capacity]) {}

serial_port_device::~serial_port_device() {
    // close() sets fd_ to -1, so a port closed explicitly is not closed a second time here.
    if (fd_ >= 0) ::close(fd_);
}

int serial_port_device::open_fd(const char* operation) const {
    if (fd_ < 0) throw d2xx_error(d2xx_status::invalid_handle, operation);
    return fd_;
}

void serial_port_device::lose_link(const char* operation, int error) const {
    throw d2xx_error(d2xx_status::io_error, std::string(operation) + " " + path_,
                     error == 0 ? "the port hung up" : std::strerror(error));
}

void serial_port_device::set_latency_timer(uint8_t milliseconds) {
    const int fd = open_fd("set latency timer");
    // Values 0 and 1 are refused before anything is written under sysfs.
    if (milliseconds < 2) throw d2xx_error(d2xx_status::invalid_parameter, "set latency timer");
    halvenmark::set_latency_timer(fd, path_, milliseconds, sysfs_root_);
}

void serial_port_device::set_baud_rate(uint32_t baud) { set_line_speed(open_fd("set baud rate"), baud); }

void serial_port_device::set_data_characteristics(uint8_t bits, uint8_t stop, uint8_t parity) {
    set_line_format(open_fd("set data characteristics"), bits, stop, parity);
}

void serial_port_device::set_flow_control(uint16_t flow, uint8_t xon, uint8_t xoff) {
    set_line_flow(open_fd("set flow control"), flow, xon, xoff);
}

void serial_port_device::set_timeouts(uint32_t read_ms, uint32_t write_ms) {
    // Called only for its check. Each later read or write starts a fresh time_limit from these
    // values.
    open_fd("set timeouts");
    read_timeout_ms_ = read_ms;
    write_timeout_ms_ = write_ms;
}

size_t serial_port_device::read(uint8_t* buffer, size_t wanted) {
    open_fd("read");
    // Buffered bytes come first. For example, with 3 buffered, 10 wanted and 4 more arriving
    // before the timeout, the call returns 7. A timeout gives a short count, not an error.
    size_t got = take_buffered(buffer, wanted);
    const time_limit limit(read_timeout_ms_);
    while (got < wanted && poll_readable(limit.remaining_ms())) {
        fill();
        got += take_buffered(buffer + got, wanted - got);
    }
    return got;
}

bool serial_port_device::wait_for_bytes(wake_signal& wake, double seconds) {
    // True on every path. A closed port returns at once so the next call can raise invalid handle.
    if (fd_ < 0 || buffered() > 0) return true;  // the next call has something to say
    pollfd watched[2] = {{fd_, POLLIN, 0}, {wake.event_fd(), POLLIN, 0}};
    // Rounds up and clamps: 0.0004 s gives 1 ms, and a negative time gives 0, a check without
    // waiting.
    const auto ms = static_cast<int>(std::ceil(std::max(0.0, seconds) * 1000));
    // An interrupted or failed wait ends early; the read that follows tells what happened.
    ::poll(watched, 2, ms);
    return true;
}

bool serial_port_device::poll_readable(int timeout_ms) {
    pollfd line{fd_, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&line, 1, timeout_ms);
        if (ready > 0) break;
        if (ready == 0) return false;
        // A signal restarts the wait; any other poll() failure is treated as a lost link.
        if (errno != EINTR) lose_link("wait for", errno);
    }
    // A hung-up terminal also reads as readable; the read then tells.
    if (line.revents & POLLIN) return true;
    if (line.revents & hang_up) lose_link("wait for", 0);
    return false;
}

void serial_port_device::fill() {
    // Emptying the buffer first means a read that yields nothing never hands out old bytes again.
    begin_ = end_ = 0;
    for (;;) {
        const ssize_t n = ::read(fd_, receive_.get(), receive_capacity);
        if (n > 0) {
            end_ = static_cast<size_t>(n);
            return;
        }
        // Nothing from a port that poll() found readable: it has hung up.
        if (n == 0) lose_link("read", 0);
        // No data after all: return with the buffer empty, and read() polls again within its
        // limit.
        if (errno == EAGAIN) return;
        if (errno != EINTR) lose_link("read", errno);
    }
}

size_t serial_port_device::take_buffered(uint8_t* out, size_t wanted) {
    const size_t n = std::min(wanted, buffered());
    std::memcpy(out, receive_.get() + begin_, n);
    begin_ += n;
    return n;
}

size_t serial_port_device::write(const uint8_t* data, size_t count) {
    const int fd = open_fd("write");
    const time_limit limit(write_timeout_ms_);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, data + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        // A zero-byte write and EAGAIN both fall through to waiting for room.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) lose_link("write", errno);
        // The output queue is full: wait for room within the write timeout.
        pollfd line{fd, POLLOUT, 0};
        const int ready = ::poll(&line, 1, limit.remaining_ms());
        // Out of time: returns the count queued so far, which may be less than count.
        if (ready == 0) break;
        if (ready < 0 && errno != EINTR) lose_link("write", errno);
        if (ready > 0 && (line.revents & hang_up)) lose_link("write", 0);
    }
    return done;
}

uint32_t serial_port_device::kernel_waiting(const char* operation) const {
    int waiting = 0;
    if (ioctl(fd_, FIONREAD, &waiting) != 0) lose_link(operation, errno);
    return static_cast<uint32_t>(waiting);
}

uint32_t serial_port_device::queue_status() {
    open_fd("queue status");
    // Bytes already drawn into the buffer still count as waiting; for example, 5 buffered and 12
    // in the kernel give 17.
    return static_cast<uint32_t>(buffered()) + kernel_waiting("queue status");
}

ftdi_status serial_port_device::status() {
    open_fd("status");
    ftdi_status s;
    s.rx_bytes = static_cast<uint32_t>(buffered()) + kernel_waiting("status");
    int unsent = 0;
    // tx_bytes is the kernel's unsent output count; the other ftdi_status fields keep their
    // defaults.
    if (ioctl(fd_, TIOCOUTQ, &unsent) != 0) lose_link("status", errno);
    s.tx_bytes = static_cast<uint32_t>(unsent);
    return s;
}

void serial_port_device::purge(uint32_t mask) {
    const int fd = open_fd("purge");
    const bool rx = mask & d2xx_purge::rx, tx = mask & d2xx_purge::tx;
    if (!rx && !tx) return;
    // Bytes already read from the kernel would otherwise still be handed out after the flush.
    if (rx) begin_ = end_ = 0;
    if (ioctl(fd, TCFLSH, rx && tx ? TCIOFLUSH : rx ? TCIFLUSH : TCOFLUSH) != 0) lose_link("purge", errno);
}

void serial_port_device::close() {
    const int fd = open_fd("close");
    // fd_ is cleared before the close, so even a failing close leaves the device closed. EINTR
    // counts as closed, since Linux releases the descriptor anyway.
    fd_ = -1;
    begin_ = end_ = 0;
    if (::close(fd) != 0 && errno != EINTR) lose_link("close", errno);
}

}  // namespace halvenmark
