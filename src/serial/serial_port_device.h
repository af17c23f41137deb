#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "ftdi_driver.h"

namespace halvenmark {

// An open serial device of the kernel behind the D2XX device seam. The receive side keeps
// its own buffer: each time it runs dry, one poll() waits for the line (within the read
// timeout) and one read() takes every byte that is waiting, so a reader that takes one byte
// at a time costs one wake-up per arrival, not a system call per byte. A hang-up (the
// adapter unplugged, the port gone) or a failing read or write raises d2xx_error with the
// I/O error status, as D2XX does for a lost device.
class serial_port_device final : public ftdi_device {
public:
    // Takes over `fd`, the port at `path` as open_serial_port opened it; the latency timer
    // is looked for under `sysfs_root`.
    serial_port_device(int fd, std::string path, std::filesystem::path sysfs_root);
    ~serial_port_device() override;
    serial_port_device(const serial_port_device&) = delete;
    serial_port_device& operator=(const serial_port_device&) = delete;

    void set_latency_timer(uint8_t milliseconds) override;
    void set_baud_rate(uint32_t baud) override;
    void set_data_characteristics(uint8_t bits, uint8_t stop, uint8_t parity) override;
    void set_flow_control(uint16_t flow, uint8_t xon, uint8_t xoff) override;
    void set_timeouts(uint32_t read_ms, uint32_t write_ms) override;
    size_t read(uint8_t* buffer, size_t wanted) override;
    size_t write(const uint8_t* data, size_t count) override;
    uint32_t queue_status() override;
    ftdi_status status() override;
    void purge(uint32_t mask) override;
    void close() override;
    // poll() on the port and the wake-up's descriptor together.
    bool wait_for_bytes(wake_signal& wake, double seconds) override;

private:
    // The descriptor; throws invalid handle once closed.
    int open_fd(const char* operation) const;
    [[noreturn]] void lose_link(const char* operation, int error) const;
    // Waits up to `timeout_ms` (-1: without limit) for bytes or a hang-up; true when bytes
    // can be read. The one place a read waits for the line.
    bool poll_readable(int timeout_ms);
    // With the buffer empty: one read() of every waiting byte.
    void fill();
    size_t take_buffered(uint8_t* out, size_t wanted);
    size_t buffered() const { return end_ - begin_; }
    uint32_t kernel_waiting(const char* operation) const;

    int fd_;
    std::string path_;
    std::filesystem::path sysfs_root_;
    std::unique_ptr<uint8_t[]> receive_;
    size_t begin_ = 0, end_ = 0;
    uint32_t read_timeout_ms_ = 0;   // 0: without limit
    uint32_t write_timeout_ms_ = 0;  // 0: without limit
};

}  // namespace halvenmark
