/*
 * Rebuilds a sensor's bytes from journal text. ultrasonic_bytes maps each UTF-8 character below
 * 0x100 back to one byte and copies any other byte as it is. lidar_bytes reads 'L' followed by
 * distance and strength digits, tries both split points, and keeps a split only when lidar_text
 * renders those values back to exactly the line; it then builds a data frame of two header bytes,
 * little-endian distance and strength, a zero temperature and the checksum.
 */
#include "sensor_bytes.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "lidar_frames.h"
#include "utf8_text.h"

namespace halvenmark {

namespace {

// Decimal digits only, no more than a frame's 16 bits hold.
std::optional<uint16_t> frame_field(std::string_view digits) {
    uint32_t value = 0;
    // Parsed into 32 bits so that a value above 65535 is refused rather than wrapped; a sign or
    // any trailing character fails the end check.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || value > UINT16_MAX)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

std::string data_frame(uint16_t distance, uint16_t strength) {
    std::array<uint8_t, lidar_data_frame_size> frame{lidar_frame_header,
                                                     lidar_frame_header,
                                                     static_cast<uint8_t>(distance & 0xFF),
                                                     static_cast<uint8_t>(distance >> 8),
                                                     static_cast<uint8_t>(strength & 0xFF),
                                                     static_cast<uint8_t>(strength >> 8),
                                                     0,
                                                     0,
                                                     0};
    // The checksum covers the first eight bytes and goes in the ninth.
    frame.back() = lidar_checksum(std::span(frame).first(lidar_data_frame_size - 1));
    return std::string(frame.begin(), frame.end());
}

}  // namespace

std::string ultrasonic_bytes(std::string_view line) {
    std::string bytes;
    bytes.reserve(line.size());
    for (size_t at = 0; at < line.size();) {
        const std::optional<code_point> character = utf8_at(line, at);
        // Characters from 0x100 up, and bytes that are no valid UTF-8, go one byte at a time to
        // the else branch. Example: the two bytes C3 A9 give the single byte E9.
        if (character && character->value < 0x100) {
            bytes.push_back(static_cast<char>(character->value));
            at += character->length;
        } else {
            bytes.push_back(line[at++]);
        }
    }
    return bytes;
}

std::optional<std::string> lidar_bytes(std::string_view line) {
    if (line.empty() || line.front() != 'L') return std::nullopt;
    const std::string_view digits = line.substr(1);
    // Both numbers have at least four digits, so a text of nine holds one of five: either may
    // be it, and both give the same text.
    for (const size_t split : {4, 5}) {
        // The split must leave at least one digit for the strength.
        if (digits.size() <= split) continue;
        const auto distance = frame_field(digits.substr(0, split));
        const auto strength = frame_field(digits.substr(split));
        // The round trip through lidar_text decides between the splits: only one that renders back
        // to the very line is taken.
        if (distance && strength && lidar_text(*distance, *strength) == line)
            return data_frame(*distance, *strength);
    }
    return std::nullopt;
}

}  // namespace halvenmark
