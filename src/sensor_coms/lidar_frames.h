#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace halvenmark {

// The lidar's byte frames. Command frames (0x5A family) carry their length and end with a
// checksum; wiper frames (0xAA 0x55) carry neither. Values are cut to their field size.

// The low 8 bits of the sum of the bytes.
uint8_t lidar_checksum(std::span<const uint8_t> bytes);

// 0x5A, total length, id, payload, checksum.
std::vector<uint8_t> lidar_command_frame(uint8_t command_id, std::span<const uint8_t> payload);

std::vector<uint8_t> set_frame_rate_frame(int64_t frame_rate);  // low 16 bits, low byte first
std::vector<uint8_t> trigger_frame();
std::vector<uint8_t> set_baud_rate_frame(int64_t baud_rate);  // low 32 bits, low byte first
std::vector<uint8_t> i2c_mode_frame();
std::vector<uint8_t> factory_reset_frame();
std::vector<uint8_t> save_settings_frame();

// Every wiper operation goes out between the opening and the closing frame.
std::vector<uint8_t> wiper_opening_frame();
std::vector<uint8_t> wiper_closing_frame();
std::vector<uint8_t> wiper_start_frame();
std::vector<uint8_t> wiper_time_frame(int64_t wiper_time);  // low 16 bits, HIGH byte first
std::vector<uint8_t> wiper_trips_frame(int64_t trips);      // one byte

// Data frames the lidar streams: 59 59, distance, strength, temperature (little-endian),
// checksum of the first 8 bytes.
inline constexpr uint8_t lidar_frame_header = 0x59;
inline constexpr size_t lidar_data_frame_size = 9;

// The first position, from `from` on, where a data frame with a correct checksum starts.
std::optional<size_t> find_valid_lidar_frame(std::span<const uint8_t> bytes, size_t from = 0);

// "L", then distance and strength, each in decimal with at least four digits.
std::string lidar_text(uint16_t distance, uint16_t strength);

}  // namespace halvenmark
