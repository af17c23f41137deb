/*
 * Answers the USB control transfers a host sends to a simulated FT232R chip. `answer` routes each
 * setup packet by its request type: standard requests get descriptors or fixed replies, vendor-in
 * requests report status, latency, pins and EEPROM, and vendor-out requests change settings.
 * Vendor-out settings are kept in `divisor_`, `modem_lines_` and `latency_ms_` and passed through
 * `follow` to the `ftdi_device` the chip fronts. An empty optional means the chip does not answer
 * the request. Replies with data are cut to the length the host asked for.
 */
#include "ft232r_control.h"

#include <algorithm>
#include <cmath>

#include "follow_setting.h"

namespace halvenmark::sim {

namespace {

// Standard requests.
constexpr uint8_t get_status = 0, clear_feature = 1, set_feature = 3, get_descriptor = 6,
                  get_configuration = 8, set_configuration = 9, get_interface = 10, set_interface = 11;
// The chip's vendor requests.
constexpr uint8_t reset = 0x00, modem_control = 0x01, set_flow = 0x02, set_baud = 0x03, set_data = 0x04,
                  get_modem_status = 0x05, set_event_char = 0x06, set_error_char = 0x07, set_latency = 0x09,
                  get_latency = 0x0A, set_bitmode = 0x0B, read_pins = 0x0C, read_eeprom = 0x90;
// USB request types: 0x40 is vendor, device recipient, host to device; 0xC0 is the same but device
// to host.
constexpr uint8_t vendor_out_type = 0x40, vendor_in_type = 0xC0;

constexpr uint8_t device_descriptor[] = {18,   1,    0x00, 0x02, 0,    0, 0, 8, 0x03,
                                         0x04, 0x01, 0x60, 0x00, 0x06, 1, 2, 3, 1};
// One interface with a bulk-in endpoint 1 and a bulk-out endpoint 2 of 64 bytes, bus powered
// (90 mA).
constexpr uint8_t configuration_descriptor[] = {
    9, 2, 32,   0, 1,  1,    0,    0xA0, 45,  // configuration
    9, 4, 0,    0, 2,  0xFF, 0xFF, 0xFF, 2,   // interface
    7, 5, 0x81, 2, 64, 0,    0,               // bulk in
    7, 5, 0x02, 2, 64, 0,    0,               // bulk out
};

// Builds a string descriptor: a length byte of 2 + 2 per character, type 3, then each character as
// a low byte followed by a zero high byte. For example, "FTDI" gives 10 bytes.
std::vector<uint8_t> string_descriptor(const std::string& text) {
    std::vector<uint8_t> out{static_cast<uint8_t>(2 + 2 * text.size()), 3};
    for (const char c : text) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

// A host may ask for fewer bytes than a descriptor holds. For example, asking for 9 bytes of the
// configuration descriptor returns only its first block.
std::vector<uint8_t> up_to(std::vector<uint8_t> data, uint16_t length) {
    if (data.size() > length) data.resize(length);
    return data;
}

}  // namespace

// Fields are little-endian. For example, bytes 0x34, 0x12 in places 2 and 3 give a value of
// 0x1234.
usb_setup usb_setup::from_bytes(const std::array<uint8_t, 8>& b) {
    return {b[0], b[1], static_cast<uint16_t>(b[2] | b[3] << 8), static_cast<uint16_t>(b[4] | b[5] << 8),
            static_cast<uint16_t>(b[6] | b[7] << 8)};
}

// The low 14 bits are whole eighths-of-8 units and bits 14 to 16 choose a fraction through the
// table. For example, divisor 26 with no fraction gives 208 eighths, and 24000000 / 208 rounds to
// 115385. Divisors 0 and 1 are special-cased.
uint32_t ft232r_rate(uint32_t divisor) {
    if (divisor == 0) return 3000000;
    if (divisor == 1) return 2000000;
    static constexpr uint32_t eighths[8] = {0, 4, 2, 1, 3, 5, 6, 7};
    const uint32_t in_eighths = (divisor & 0x3FFF) * 8 + eighths[(divisor >> 14) & 7];
    if (in_eighths == 0) return 3000000;
    return static_cast<uint32_t>(std::lround(24000000.0 / in_eighths));
}

// A rate within 3% of the device's own rate is heard as its own rate. For example, 115385 against
// 115200 is about 0.16% off, so the line runs at 115200.
uint32_t heard_rate(uint32_t actual, uint32_t own) {
    const double off = std::abs(static_cast<double>(actual) - own) / own;
    return off <= 0.03 ? own : actual;
}

ft232r_control::ft232r_control(std::string description, std::string serial, ftdi_device& line)
    : description_(std::move(description)), serial_(std::move(serial)), line_(line) {}

std::array<uint8_t, 2> ft232r_control::status_bytes() const {
    // CTS and DSR on (the sensors tie them high), transmitter empty.
    return {0x31, 0x60};
}

std::optional<std::vector<uint8_t>> ft232r_control::answer(const usb_setup& setup, uint32_t own_rate) {
    if (setup.request_type == vendor_out_type) return vendor_out(setup, own_rate);
    if (setup.request_type == vendor_in_type) {
        auto data = vendor_in(setup);
        if (!data) return std::nullopt;
        return up_to(*data, setup.length);
    }
    // Bits 5 and 6 of the request type are zero only for standard requests; class and other
    // requests go unanswered.
    const bool standard = (setup.request_type & 0x60) == 0;
    if (!standard) return std::nullopt;
    switch (setup.request) {
        case get_descriptor:
            if (auto data = descriptor(setup)) return up_to(*data, setup.length);
            return std::nullopt;
        case get_status:
            return up_to({0, 0}, setup.length);
        case get_configuration:
            return up_to({1}, setup.length);
        case get_interface:
            return up_to({0}, setup.length);
        // These requests are accepted with no data stage and change nothing.
        case set_configuration:
        case set_interface:
        case clear_feature:
        case set_feature:
            return std::vector<uint8_t>{};
        default:
            return std::nullopt;
    }
}

std::optional<std::vector<uint8_t>> ft232r_control::descriptor(const usb_setup& setup) const {
    // The high byte of the value is the descriptor type and the low byte is its index. Type 2 is
    // answered only for index 0. String indexes 0 to 3 give the language list, the maker, the
    // description and the serial.
    const uint8_t type = setup.value >> 8, index = setup.value & 0xFF;
    if (type == 1) return std::vector<uint8_t>(std::begin(device_descriptor), std::end(device_descriptor));
    if (type == 2 && index == 0)
        return std::vector<uint8_t>(std::begin(configuration_descriptor), std::end(configuration_descriptor));
    if (type != 3) return std::nullopt;
    switch (index) {
        case 0:
            return std::vector<uint8_t>{4, 3, 0x09, 0x04};  // English (United States)
        case 1:
            return string_descriptor("FTDI");
        case 2:
            return string_descriptor(description_);
        case 3:
            return string_descriptor(serial_);
        default:
            return std::nullopt;
    }
}

std::optional<std::vector<uint8_t>> ft232r_control::vendor_out(const usb_setup& setup, uint32_t own_rate) {
    switch (setup.request) {
        case reset: {
            static constexpr uint32_t purged[3] = {d2xx_purge::rx | d2xx_purge::tx, d2xx_purge::rx,
                                                   d2xx_purge::tx};
            // A value of 0 purges both directions, 1 purges receive and 2 purges transmit. Larger
            // values purge nothing but still succeed.
            if (setup.value < 3) line_.purge(purged[setup.value]);
            break;
        }
        case modem_control:
            // The high byte says which of the low byte's lines change.
            modem_lines_ = static_cast<uint16_t>((modem_lines_ & ~(setup.value >> 8)) |
                                                 (setup.value & setup.value >> 8 & 0x3));
            break;
        case set_flow: {
            const uint8_t mode = setup.index >> 8;
            // The first set bit of the mode byte wins. The value's low and high bytes are handed
            // on as the two flow-control characters.
            const uint16_t flow = mode & 0x01 ? 0x100 : mode & 0x02 ? 0x200 : mode & 0x04 ? 0x400 : 0;
            follow([&] { line_.set_flow_control(flow, setup.value & 0xFF, setup.value >> 8); });
            break;
        }
        case set_baud:
            // The divisor has 17 bits: bit 0 of the index supplies bit 16.
            divisor_ = setup.value | static_cast<uint32_t>(setup.index & 0x1) << 16;
            follow([&] { line_.set_baud_rate(heard_rate(ft232r_rate(divisor_), own_rate)); });
            break;
        case set_data: {
            // The low byte is the data bits, bits 8 to 10 are the parity, and bits 11 and 12 are
            // the stop bits.
            const uint8_t bits = setup.value & 0xFF, parity = (setup.value >> 8) & 0x7,
                          stop = (setup.value >> 11) & 0x3;
            // One and a half stop bits, which D2XX cannot name, read as two.
            follow([&] { line_.set_data_characteristics(bits, stop == 0 ? 0 : 2, parity); });
            break;
        }
        case set_latency:
            // The value is stored as given, so `get_latency` reports what the host set even when
            // the line was given 2. For example, setting 1 reports 1 while the line gets 2.
            latency_ms_ = setup.value & 0xFF;
            // The simulated line delivers no sooner than every 2 ms.
            follow([&] { line_.set_latency_timer(std::max<uint8_t>(latency_ms_, 2)); });
            break;
        case set_event_char:
        case set_error_char:
        // Accepted and ignored; they have no effect on the simulated line.
        case set_bitmode:
            break;
        default:
            return std::nullopt;
    }
    // Every accepted vendor-out request succeeds with an empty data stage.
    return std::vector<uint8_t>{};
}

std::optional<std::vector<uint8_t>> ft232r_control::vendor_in(const usb_setup& setup) const {
    switch (setup.request) {
        case get_modem_status: {
            const auto status = status_bytes();
            return std::vector<uint8_t>(status.begin(), status.end());
        }
        case get_latency:
            return std::vector<uint8_t>{latency_ms_};
        case read_pins:
            return std::vector<uint8_t>{0};
        case read_eeprom:
            // A blank configuration: no CBUS pin is a GPIO.
            return std::vector<uint8_t>{0, 0};
        default:
            return std::nullopt;
    }
}

}  // namespace halvenmark::sim
