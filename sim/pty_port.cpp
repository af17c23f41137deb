#include "pty_port.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <system_error>

#include "follow_setting.h"

namespace halvenmark::sim {

namespace {

// What the program sets on the chip; a pseudo-terminal cannot carry the setting.
constexpr uint8_t latency_ms = 2;
// The longest the thread waits without looking at the bus (for an unplug, say).
constexpr double longest_wait = 0.02;

[[noreturn]] void system_failure(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

pty_port::pty_port(device_bus& bus, std::string serial)
    : bus_(bus), serial_(std::move(serial)), wake_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (wake_fd_ < 0) system_failure("eventfd");
    thread_ = std::thread([this] { run(); });
}

pty_port::~pty_port() {
    {
        std::lock_guard hold(mutex_);
        stopping_ = true;
    }
    wake();
    thread_.join();
    ::close(wake_fd_);
}

std::string pty_port::current_path() {
    std::unique_lock hold(mutex_);
    const uint64_t ticket = ++asked_;
    wake();
    caught_up_.wait(hold, [&] { return answered_ >= ticket || stopping_; });
    return path_;
}

void pty_port::wake() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wake_fd_, &one, sizeof one);
}

void pty_port::run() {
    pthread_setname_np(pthread_self(), "sim-pty");
    bool failed = false;
    std::unique_lock hold(mutex_);
    while (!stopping_) {
        const uint64_t asked = asked_;
        hold.unlock();
        double wake_at = bus_.now() + longest_wait;
        if (!failed) {
            try {
                step();
                wake_at = next_wake();
            } catch (const std::exception& error) {
                std::cerr << "simulated serial port " << serial_ << " stopped: " << error.what() << std::endl;
                failed = true;
                detach();
            }
        }
        hold.lock();
        answered_ = asked;
        caught_up_.notify_all();
        if (stopping_ || asked_ != asked) continue;
        hold.unlock();
        wait_until(wake_at);
        hold.lock();
    }
    hold.unlock();
    detach();
}

void pty_port::step() {
    if (handle_ && !carry()) detach();
    if (handle_) end_exclusive_mode_after_host();
    if (!handle_ && bus_.plugged_now(serial_)) {
        try {
            attach();
        } catch (const d2xx_error&) {
            // Unplugged again in the meantime: the next step looks again.
            detach();
        }
    }
}

bool pty_port::carry() {
    try {
        pass_host_settings();
        take_host_bytes();
        give_device_bytes();
        return true;
    } catch (const d2xx_error& error) {
        if (error.status() == d2xx_status::io_error) return false;
        throw;
    }
}

// A port's exclusive mode ends at its last close; the slave held open here would keep it
// set after the host has closed the port, and then only the superuser could open it again.
// A host holds its advisory lock for as long as it has the port open, so the lock being
// free means the host has let go.
void pty_port::end_exclusive_mode_after_host() {
    int exclusive = 0;
    if (ioctl(held_slave_, TIOCGEXCL, &exclusive) != 0 || exclusive == 0) return;
    if (flock(held_slave_, LOCK_EX | LOCK_NB) != 0) return;
    ioctl(held_slave_, TIOCNXCL);
    flock(held_slave_, LOCK_UN);
}

void pty_port::attach() {
    std::unique_ptr<ftdi_device> opened = bus_.open_by_serial_number(serial_);
    handle_.reset(static_cast<sim_handle*>(opened.release()));
    handle_->set_latency_timer(latency_ms);
    // The handle is only ever read for bytes already delivered.
    handle_->set_timeouts(1, 1);
    applied_.reset();

    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) system_failure("pseudo-terminal");
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0) system_failure("ptsname");
    // Held open, so the pair lives while no host has it open, and raw, so nothing the device
    // sends is echoed back to it as if the host had written it.
    held_slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (held_slave_ < 0) system_failure(name);
    make_line_raw(held_slave_);
    // Packet mode reports the host's purges among its bytes.
    int on = 1;
    if (ioctl(master_, TIOCPKT, &on) != 0) system_failure("packet mode");

    std::lock_guard hold(mutex_);
    path_ = name;
}

void pty_port::detach() {
    {
        std::lock_guard hold(mutex_);
        path_.clear();
    }
    // The host's port hangs up first, then the device is let go.
    if (master_ >= 0) ::close(master_);
    if (held_slave_ >= 0) ::close(held_slave_);
    master_ = held_slave_ = -1;
    handle_.reset();
}

void pty_port::pass_host_settings() {
    const line_settings host = read_line_settings(master_);
    if (applied_ == host) return;
    const bool all = !applied_;
    if (all || applied_->baud != host.baud) follow([&] { handle_->set_baud_rate(host.baud); });
    if (all || applied_->bits != host.bits || applied_->stop != host.stop || applied_->parity != host.parity)
        follow([&] { handle_->set_data_characteristics(host.bits, host.stop, host.parity); });
    if (all || applied_->flow != host.flow || applied_->xon != host.xon || applied_->xoff != host.xoff)
        follow([&] { handle_->set_flow_control(host.flow, host.xon, host.xoff); });
    applied_ = host;
}

void pty_port::take_host_bytes() {
    uint8_t packet[4096];
    for (;;) {
        const ssize_t n = ::read(master_, packet, sizeof packet);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // all taken
        if (packet[0] == TIOCPKT_DATA) {
            if (n > 1) handle_->write(packet + 1, static_cast<size_t>(n - 1));
        } else if (packet[0] & TIOCPKT_FLUSHREAD) {
            // The host purged its receive queue: the bytes still on their way go too, as
            // from the chip's buffer.
            handle_->purge(d2xx_purge::rx);
        }
    }
}

void pty_port::give_device_bytes() {
    const uint32_t waiting = handle_->queue_status();
    if (waiting == 0) return;
    bytes_.resize(waiting);
    const size_t got = handle_->read(bytes_.data(), waiting);
    // While the host does not read, the terminal's buffer fills; what does not fit is lost, as
    // the chip loses what nobody fetches.
    size_t done = 0;
    while (done < got) {
        const ssize_t n = ::write(master_, bytes_.data() + done, got - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (!(n < 0 && errno == EINTR))
            return;
    }
}

double pty_port::next_wake() {
    const double limit = bus_.now() + longest_wait;
    if (!handle_) return limit;
    try {
        return handle_->next_delivery(limit);
    } catch (const d2xx_error&) {
        return bus_.now();  // gone: the next step finds out at once
    }
}

void pty_port::wait_until(double t) {
    const double left = t - bus_.now();
    if (left <= 0) return;
    const double whole = std::floor(left);
    const timespec timeout{static_cast<time_t>(whole), static_cast<long>((left - whole) * 1e9)};
    pollfd watched[2] = {{wake_fd_, POLLIN, 0}, {master_, POLLIN, 0}};
    ::ppoll(watched, master_ >= 0 ? 2 : 1, &timeout, nullptr);
    if (watched[0].revents & POLLIN) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t ignored = ::read(wake_fd_, &count, sizeof count);
    }
}

}  // namespace halvenmark::sim
