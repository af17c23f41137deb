/*
 * Puts one bus device on the host's USB/IP virtual controller, using a thread of its own. Each
 * pass of run calls step. step attaches when the bus has the device plugged and the host has not
 * let go, and while attached it answers requests and delivers bytes; it detaches when either side
 * goes. The thread then sleeps until the next delivery, a socket request or an eventfd wake-up, at
 * most 20 ms. Bulk-in requests wait in reads_ until the device has bytes. The mutex guards only
 * what other threads read: attached_, latency_ms_ and stopping_.
 */
#include "usbip_chip.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <iostream>
#include <system_error>

namespace halvenmark::sim {

namespace {

constexpr uint32_t control_endpoint = 0, bulk_in_endpoint = 1, bulk_out_endpoint = 2;
// A 64-byte bulk-in packet carries 2 status bytes and up to 62 data bytes.
constexpr size_t packet_size = 64, status_size = 2;
// The longest the thread waits without looking at the bus (for an unplug, say).
constexpr double longest_wait = 0.02;

// Exactly `count` bytes from a blocking stream socket; false when it closed or failed.
bool receive_exactly(int fd, uint8_t* into, size_t count) {
    size_t got = 0;
    while (got < count) {
        // MSG_WAITALL can still return short, for example after a signal. The loop keeps reading,
        // and a return of 0 means the peer closed.
        const ssize_t n = ::recv(fd, into + got, count - got, MSG_WAITALL);
        if (n > 0)
            got += static_cast<size_t>(n);
        else if (!(n < 0 && errno == EINTR))
            return false;
    }
    return true;
}

// Only io_error counts as the device gone. Other d2xx errors go on up.
bool is_lost(const d2xx_error& error) { return error.status() == d2xx_status::io_error; }

}  // namespace

usbip_chip::usbip_chip(device_bus& bus, std::string serial, vhci_port controller)
    : bus_(bus),
      serial_(std::move(serial)),
      controller_(std::move(controller)),
      wake_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    // Fails before the thread exists, so the destructor never runs against a half-made chip.
    if (wake_fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
    thread_ = std::thread([this] { run(); });
}

usbip_chip::~usbip_chip() {
    {
        std::lock_guard hold(mutex_);
        // stopping_ is set first, then the eventfd write wakes a thread blocked in ppoll at once
        // instead of after its timeout. The fd is closed only after the join.
        stopping_ = true;
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wake_fd_, &one, sizeof one);
    thread_.join();
    ::close(wake_fd_);
}

bool usbip_chip::attached() {
    std::lock_guard hold(mutex_);
    return attached_;
}

std::optional<uint8_t> usbip_chip::latency_ms() {
    std::lock_guard hold(mutex_);
    return latency_ms_;
}

void usbip_chip::run() {
    pthread_setname_np(pthread_self(), "sim-usbip");
    for (;;) {
        {
            std::lock_guard hold(mutex_);
            if (stopping_) break;
        }
        // Kept as the wake time when step throws.
        double wake_at = bus_.now() + longest_wait;
        try {
            step();
            wake_at = next_wake();
        } catch (const std::exception& error) {
            std::cerr << "simulated USB chip " << serial_ << " let go: " << error.what() << std::endl;
            detach();
            host_let_go_ = true;
        }
        wait_until(wake_at);
    }
    // Closes the socket and handle on the way out.
    detach();
}

void usbip_chip::step() {
    if (handle_ && !carry()) detach();
    const bool plugged = bus_.plugged_now(serial_);
    // An unplug on the bus clears host_let_go_, so the next plug attaches anew.
    if (!plugged) host_let_go_ = false;
    if (!handle_ && plugged && !host_let_go_) {
        try {
            attach();
        } catch (const d2xx_error&) {
            // Clears whatever attach set up before it failed.
            detach();  // unplugged again meanwhile: the next step looks again
        }
    }
}

void usbip_chip::attach() {
    std::unique_ptr<ftdi_device> opened = bus_.open_by_serial_number(serial_);
    handle_.reset(static_cast<sim_handle*>(opened.release()));
    // Only ever read for bytes already delivered.
    handle_->set_timeouts(1, 1);
    control_ = std::make_unique<ft232r_control>(bus_.find(serial_)->description(), serial_, *handle_);
    reads_.clear();
    // The low 16 bits of the serial's hash give the same value on every attach within a run.
    socket_ = controller_.attach_full_speed(static_cast<unsigned>(std::hash<std::string>{}(serial_)&0xFFFF));
    std::lock_guard hold(mutex_);
    attached_ = true;
    latency_ms_ = control_->latency_ms();
}

void usbip_chip::detach() {
    {
        std::lock_guard hold(mutex_);
        attached_ = false;
        latency_ms_.reset();
    }
    // The host sees the unplug first, then the device is let go.
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    // control_ was built on *handle_, so it goes first.
    control_.reset();
    handle_.reset();
    reads_.clear();
}

bool usbip_chip::carry() {
    try {
        if (!take_requests()) {
            // The host closed the socket. Unlike a lost device, this keeps the chip detached until
            // the next replug.
            host_let_go_ = true;
            return false;
        }
        deliver();
        return true;
    } catch (const d2xx_error& error) {
        // The device is gone; step detaches and attaches again once the bus has it plugged.
        if (is_lost(error)) return false;
        throw;
    }
}

bool usbip_chip::take_requests() {
    for (;;) {
        pollfd socket{socket_, POLLIN, 0};
        // A zero timeout returns at once when nothing is waiting, and a poll failure is also taken
        // as nothing waiting.
        if (::poll(&socket, 1, 0) <= 0) return true;
        // Readiness without POLLIN (hang-up or error) means the host closed the socket.
        if (!(socket.revents & POLLIN)) return false;
        uint8_t header[usbip::header_size];
        if (!receive_exactly(socket_, header, sizeof header)) return false;
        const usbip::request request = usbip::parse_request(header);
        std::vector<uint8_t> data(request.data_following());
        if (!data.empty() && !receive_exactly(socket_, data.data(), data.size())) return false;
        answer(request, data);
    }
}

void usbip_chip::answer(const usbip::request& request, const std::vector<uint8_t>& out_data) {
    // An unlink replies with the cancelled status only if the read was still pending; a read
    // already answered gets status 0.
    if (request.what == usbip::command::unlink) {
        const auto cancelled = std::find_if(reads_.begin(), reads_.end(), [&](const pending_in& r) {
            return r.seqnum == request.unlink_seqnum;
        });
        const bool was_pending = cancelled != reads_.end();
        if (was_pending) reads_.erase(cancelled);
        send(usbip::unlink_reply(request.seqnum, was_pending ? usbip::unlinked : 0));
        return;
    }
    if (request.endpoint == control_endpoint) {
        // The device's own rate goes with each control request.
        const uint32_t own_rate = bus_.find(serial_)->baud();
        const auto reply = control_->answer(usb_setup::from_bytes(request.setup), own_rate);
        {
            std::lock_guard hold(mutex_);
            // Refreshed after every control request, since the host may have set the latency
            // timer.
            latency_ms_ = control_->latency_ms();
        }
        // No reply stalls the endpoint. An IN request gets the reply bytes, and an OUT request
        // gets a zero length.
        if (!reply)
            send(usbip::submit_reply(request.seqnum, usbip::stalled, 0, nullptr));
        else if (request.direction == static_cast<uint32_t>(usbip::direction_in))
            send(usbip::submit_reply(request.seqnum, 0, reply->size(), reply->data()));
        else
            send(usbip::submit_reply(request.seqnum, 0, 0, nullptr));
        return;
    }
    if (request.endpoint == bulk_out_endpoint &&
        request.direction != static_cast<uint32_t>(usbip::direction_in)) {
        if (!out_data.empty()) handle_->write(out_data.data(), out_data.size());
        // Every written byte is reported as taken.
        send(usbip::submit_reply(request.seqnum, 0, out_data.size(), nullptr));
        return;
    }
    if (request.endpoint == bulk_in_endpoint && request.length > 0) {
        // The read stays unanswered until deliver finds bytes for it.
        reads_.push_back({request.seqnum, static_cast<size_t>(request.length)});
        return;
    }
    // Any other endpoint or direction stalls.
    send(usbip::submit_reply(request.seqnum, usbip::stalled, 0, nullptr));
}

void usbip_chip::deliver() {
    // Asked even while the host reads nothing: it is how an unplug on the bus shows.
    for (uint32_t waiting = handle_->queue_status(); waiting > 0 && !reads_.empty();
         waiting = handle_->queue_status()) {
        const pending_in read = reads_.front();
        reads_.pop_front();
        // As many packets as the host's buffer holds, each two status bytes and up to 62 bytes.
        const size_t packets = std::max<size_t>(1, read.length / packet_size);
        // For example, a 512-byte read allows 8 packets, up to 8 × 62 = 496 bytes. A read shorter
        // than 64 still gets one packet of up to 62 bytes.
        const size_t wanted = std::min<size_t>(waiting, packets * (packet_size - status_size));
        std::vector<uint8_t> bytes(wanted);
        // Trimmed to what the handle actually returned.
        bytes.resize(handle_->read(bytes.data(), wanted));
        std::vector<uint8_t> transfer;
        const auto status = control_->status_bytes();
        // For example, 100 bytes become 2 + 62 + 2 + 38 = 104 bytes, with the status in front of
        // each 62-byte chunk.
        for (size_t at = 0; at < bytes.size(); at += packet_size - status_size) {
            transfer.insert(transfer.end(), status.begin(), status.end());
            const size_t n = std::min(packet_size - status_size, bytes.size() - at);
            transfer.insert(transfer.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        send(usbip::submit_reply(read.seqnum, 0, transfer.size(), transfer.data()));
    }
}

void usbip_chip::send(const std::vector<uint8_t>& message) {
    size_t done = 0;
    while (done < message.size()) {
        // MSG_NOSIGNAL turns a closed socket into an error instead of SIGPIPE. The io_error thrown
        // below makes carry report the chip lost.
        const ssize_t n = ::send(socket_, message.data() + done, message.size() - done, MSG_NOSIGNAL);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (!(n < 0 && errno == EINTR))
            throw d2xx_error(d2xx_status::io_error, "USB/IP reply", "the host let go");
    }
}

double usbip_chip::next_wake() {
    const double limit = bus_.now() + longest_wait;
    // With no read pending, there is nothing to deliver before the limit.
    if (!handle_ || reads_.empty()) return limit;
    try {
        return handle_->next_delivery(limit);
    } catch (const d2xx_error&) {
        return bus_.now();  // gone: the next step finds out at once
    }
}

void usbip_chip::wait_until(double t) {
    // For example, 0.0125 s left gives {0 s, 12500000 ns}. A time already past gives a zero
    // timeout.
    const double left = std::max(0.0, t - bus_.now());
    const double whole = std::floor(left);
    const timespec timeout{static_cast<time_t>(whole), static_cast<long>((left - whole) * 1e9)};
    // The socket is watched so a new request ends the sleep. Without a socket, only the eventfd is
    // polled.
    pollfd watched[2] = {{wake_fd_, POLLIN, 0}, {socket_, POLLIN, 0}};
    ::ppoll(watched, socket_ >= 0 ? 2 : 1, &timeout, nullptr);
    if (watched[0].revents & POLLIN) {
        uint64_t count = 0;
        // Draining the counter keeps the eventfd from waking every later poll.
        [[maybe_unused]] const ssize_t ignored = ::read(wake_fd_, &count, sizeof count);
    }
}

void usbip_simulator::follow() {
    // Adds a chip for each serial not yet served. Chips are never removed here.
    const uint32_t count = bus_.create_device_info_list();
    for (uint32_t index = 0; index < count; ++index) {
        const std::string serial = bus_.device_info_detail(index).serial;
        const bool known =
            std::any_of(chips_.begin(), chips_.end(), [&](auto& c) { return c->serial() == serial; });
        if (!known) chips_.push_back(std::make_unique<usbip_chip>(bus_, serial));
    }
}

usbip_chip& usbip_simulator::chip(const std::string& serial) {
    for (auto& c : chips_)
        if (c->serial() == serial) return *c;
    throw std::out_of_range("no simulated USB chip " + serial);
}

}  // namespace halvenmark::sim
