#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ftdi_driver.h"

namespace halvenmark::sim {

// A USB setup packet, as it goes on the bus.
struct usb_setup {
    uint8_t request_type = 0;
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0;
    static usb_setup from_bytes(const std::array<uint8_t, 8>& bytes);
};

// The rate an FT232R's baud-rate divisor gives: a 3 MHz clock divided by a whole part (14 bits)
// and a fraction in eighths (3 bits spread over the value and the index); 0 and 1 stand for
// 3 and 2 Mbaud.
uint32_t ft232r_rate(uint32_t divisor);

// The rate a device talking at `own` hears when the host sends at `actual`: its own while the
// two are within the few per cent a receiver's sampling forgives, else the host's.
uint32_t heard_rate(uint32_t actual, uint32_t own);

// An FT232R's endpoint 0 as the kernel's FTDI driver sees it (VID 0403, PID 6001, bcdDevice
// 0x0600): the standard descriptors and requests, and the vendor requests that set up the line,
// passed on to the simulated device behind it as the D2XX calls they stand for. A bulk-in
// packet starts with the two status bytes given by `status_bytes`.
class ft232r_control {
public:
    // `line` is the open simulated device, which must outlive this.
    ft232r_control(std::string description, std::string serial, ftdi_device& line);

    // The answer to a control transfer: the IN data (empty for an OUT request that was taken),
    // or no value for a stall. `own_rate` is the rate the device talks at now. A setting the device refuses
    // leaves the old one, as on the chip; d2xx_error with the I/O error status passes through (the device is
    // gone).
    std::optional<std::vector<uint8_t>> answer(const usb_setup& setup, uint32_t own_rate);

    // The modem status and line status bytes the chip puts before its data.
    std::array<uint8_t, 2> status_bytes() const;
    // The latency timer as the host last set it (16 after a power-up).
    uint8_t latency_ms() const { return latency_ms_; }

private:
    std::optional<std::vector<uint8_t>> descriptor(const usb_setup& setup) const;
    std::optional<std::vector<uint8_t>> vendor_out(const usb_setup& setup, uint32_t own_rate);
    std::optional<std::vector<uint8_t>> vendor_in(const usb_setup& setup) const;

    std::string description_;
    std::string serial_;
    ftdi_device& line_;
    uint8_t latency_ms_ = 16;
    uint32_t divisor_ = 0x4138;  // 9600 baud
    uint16_t modem_lines_ = 0;   // DTR bit 0, RTS bit 1
};

}  // namespace halvenmark::sim
