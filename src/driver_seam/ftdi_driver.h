#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "wake_signal.h"

namespace halvenmark {

// A D2XX call that did not return OK. On an open handle the sensor link treats any such
// status as a lost link.
class d2xx_error : public std::runtime_error {
public:
    d2xx_error(uint32_t status, const std::string& operation);
    // The same, with the operating system's own account of the failure after it.
    d2xx_error(uint32_t status, const std::string& operation, const std::string& detail);
    uint32_t status() const { return status_; }
    static std::string status_name(uint32_t status);

protected:
    struct whole_text {};
    d2xx_error(uint32_t status, const std::string& text, whole_text);

private:
    uint32_t status_;
};

// Opening failed because the system refused access to the device, which the operator can
// put right. The text names the device and how to get access; the sensor link shows it.
class device_access_denied : public d2xx_error {
public:
    explicit device_access_denied(const std::string& explanation);
};

namespace d2xx_status {
inline constexpr uint32_t ok = 0;
inline constexpr uint32_t invalid_handle = 1;
inline constexpr uint32_t device_not_found = 2;
inline constexpr uint32_t device_not_opened = 3;
inline constexpr uint32_t io_error = 4;
inline constexpr uint32_t insufficient_resources = 5;
inline constexpr uint32_t invalid_parameter = 6;
inline constexpr uint32_t invalid_baud_rate = 7;
inline constexpr uint32_t not_supported = 17;
inline constexpr uint32_t other_error = 18;
}  // namespace d2xx_status

namespace d2xx_purge {
inline constexpr uint32_t rx = 1;
inline constexpr uint32_t tx = 2;
}  // namespace d2xx_purge

namespace d2xx_open {
inline constexpr uint32_t by_serial_number = 1;
}

// One entry of the driver's device list.
struct ftdi_device_info {
    uint32_t index = 0;
    uint32_t flags = 0;
    uint32_t type = 0;
    uint32_t id = 0;
    uint32_t location = 0;
    std::string serial;       // bytes as the driver reports them
    std::string description;  // bytes as the driver reports them
};

struct ftdi_status {
    uint32_t rx_bytes = 0;
    uint32_t tx_bytes = 0;
    uint32_t events = 0;
};

// An open device. Every call throws d2xx_error when the driver does not answer OK.
class ftdi_device {
public:
    virtual ~ftdi_device() = default;
    virtual void set_latency_timer(uint8_t milliseconds) = 0;
    virtual void set_baud_rate(uint32_t baud) = 0;
    // bits 8 or 7; stop 0 = one stop bit, 2 = two; parity 0 none .. 4 space.
    virtual void set_data_characteristics(uint8_t bits, uint8_t stop, uint8_t parity) = 0;
    virtual void set_flow_control(uint16_t flow, uint8_t xon, uint8_t xoff) = 0;
    // 0 means wait without limit.
    virtual void set_timeouts(uint32_t read_ms, uint32_t write_ms) = 0;
    // Returns when `wanted` bytes arrived or the read timeout ran out; the count read.
    virtual size_t read(uint8_t* buffer, size_t wanted) = 0;
    virtual size_t write(const uint8_t* data, size_t count) = 0;
    // Bytes waiting in the receive queue.
    virtual uint32_t queue_status() = 0;
    virtual ftdi_status status() = 0;
    virtual void purge(uint32_t mask) = 0;
    // Sleeps until bytes wait to be read, `wake` is signalled, the link fails or `seconds`
    // pass, so a silent device costs no wake-ups. False when this device cannot wait for its
    // bytes (a D2XX library without event notification): the caller then keeps to its read
    // timeouts.
    virtual bool wait_for_bytes(wake_signal& wake, double seconds) {
        (void)wake;
        (void)seconds;
        return false;
    }
    // Closes the handle; later calls fail with invalid handle.
    virtual void close() = 0;
};

// The driver: the device list and opening by serial number.
class ftdi_driver {
public:
    virtual ~ftdi_driver() = default;
    // Takes a snapshot of the attached devices; the count.
    virtual uint32_t create_device_info_list() = 0;
    // Details of one device of the last snapshot, index from 0.
    virtual ftdi_device_info device_info_detail(uint32_t index) = 0;
    virtual std::unique_ptr<ftdi_device> open_by_serial_number(const std::string& serial) = 0;
};

}  // namespace halvenmark
