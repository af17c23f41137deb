/*
 * Builds the byte frames sent to the lidar and reads the data frames it streams back. Command
 * frames go through lidar_command_frame, which adds the start byte, the length and the checksum.
 * Wiper frames are fixed eight-byte layouts with two value bytes and an operation code.
 * find_valid_lidar_frame locates a checked data frame in received bytes, and lidar_text turns its
 * values into the reading text.
 */
#include "lidar_frames.h"

#include <numeric>

namespace halvenmark {

namespace {

constexpr uint8_t command_start = 0x5A;

std::vector<uint8_t> wiper_frame(uint8_t first, uint8_t second, uint8_t code) {
    return {0xAA, 0x55, 0xF0, 0x00, first, second, 0x00, code};
}

// At least four digits, zero-padded on the left.
void append_padded(std::string& out, uint16_t value) {
    // Five places hold any uint16_t, since 65535 has five digits.
    char digits[5];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value = static_cast<uint16_t>(value / 10);
    } while (value != 0);
    // Digits are collected least significant first, so the padding goes out before they are
    // written back in reverse: 42 gives 0042, while 12345 stays 12345.
    for (int pad = n; pad < 4; ++pad) out.push_back('0');
    while (n > 0) out.push_back(digits[--n]);
}

}  // namespace

uint8_t lidar_checksum(std::span<const uint8_t> bytes) {
    // The sum runs in unsigned arithmetic, and the cast keeps its low byte.
    return static_cast<uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

std::vector<uint8_t> lidar_command_frame(uint8_t command_id, std::span<const uint8_t> payload) {
    // The length byte counts the whole frame: the start, length, id and checksum bytes are four
    // beyond the payload. So trigger_frame is 0x5A 0x04 0x04, then the checksum 0x62.
    std::vector<uint8_t> frame{command_start, static_cast<uint8_t>(payload.size() + 4), command_id};
    frame.insert(frame.end(), payload.begin(), payload.end());
    // The checksum covers every byte before it, the start byte included.
    frame.push_back(lidar_checksum(frame));
    return frame;
}

std::vector<uint8_t> set_frame_rate_frame(int64_t frame_rate) {
    const auto rate = static_cast<uint16_t>(frame_rate);
    const uint8_t payload[] = {static_cast<uint8_t>(rate), static_cast<uint8_t>(rate >> 8)};
    return lidar_command_frame(0x03, payload);
}

std::vector<uint8_t> trigger_frame() { return lidar_command_frame(0x04, {}); }

std::vector<uint8_t> set_baud_rate_frame(int64_t baud_rate) {
    const auto rate = static_cast<uint32_t>(baud_rate);
    const uint8_t payload[] = {static_cast<uint8_t>(rate), static_cast<uint8_t>(rate >> 8),
                               static_cast<uint8_t>(rate >> 16), static_cast<uint8_t>(rate >> 24)};
    return lidar_command_frame(0x06, payload);
}

std::vector<uint8_t> i2c_mode_frame() {
    const uint8_t payload[] = {0x01};
    return lidar_command_frame(0x0A, payload);
}

std::vector<uint8_t> factory_reset_frame() { return lidar_command_frame(0x10, {}); }
std::vector<uint8_t> save_settings_frame() { return lidar_command_frame(0x11, {}); }

std::vector<uint8_t> wiper_opening_frame() { return wiper_frame(0x01, 0x00, 0x02); }
std::vector<uint8_t> wiper_closing_frame() { return wiper_frame(0x00, 0x00, 0x02); }
std::vector<uint8_t> wiper_start_frame() { return wiper_frame(0x00, 0x00, 0xB0); }

std::vector<uint8_t> wiper_time_frame(int64_t wiper_time) {
    const auto time = static_cast<uint16_t>(wiper_time);
    // Unlike the command frames, this value goes high byte first.
    return wiper_frame(static_cast<uint8_t>(time >> 8), static_cast<uint8_t>(time), 0xB2);
}

std::vector<uint8_t> wiper_trips_frame(int64_t trips) {
    return wiper_frame(static_cast<uint8_t>(trips), 0x00, 0xB3);
}

std::optional<size_t> find_valid_lidar_frame(std::span<const uint8_t> bytes, size_t from) {
    // Stops once fewer than nine bytes remain from at, so a frame cut off at the end of the span
    // is not reported. A header pair with a wrong checksum is skipped, and the search moves on by
    // one byte.
    for (size_t at = from; at + lidar_data_frame_size <= bytes.size(); ++at) {
        if (bytes[at] != lidar_frame_header || bytes[at + 1] != lidar_frame_header) continue;
        if (lidar_checksum(bytes.subspan(at, 8)) == bytes[at + 8]) return at;
    }
    return std::nullopt;
}

std::string lidar_text(uint16_t distance, uint16_t strength) {
    std::string text;
    // One letter, plus up to five digits for each value.
    text.reserve(11);
    text.push_back('L');
    append_padded(text, distance);
    append_padded(text, strength);
    return text;
}

}  // namespace halvenmark
