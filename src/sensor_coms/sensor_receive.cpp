// The receive path: bytes from the device framed into ultrasonic lines or lidar texts.
#include <iostream>

#include "latin1_text.h"
#include "lidar_frames.h"
#include "sensor.h"

namespace halvenmark {

namespace {

// One call takes at most this many bytes plus one, so a flood without a terminator is
// worked through over several director cycles.
constexpr int bytes_per_call = 1400;

constexpr uint8_t carriage_return = '\r';
constexpr uint8_t line_feed = '\n';
// Envelope lines carry carriage returns inside and end only at a line feed.
constexpr uint8_t envelope_line_start = 'A';

}  // namespace

// Inline, with the framing of a line: they run for every byte.
[[gnu::always_inline]] inline bool sensor::frame_line(bool got, uint8_t byte) {
    if (!got) return false;
    if (!first_char) first_char = byte;
    if ((byte == carriage_return && *first_char != envelope_line_start) || byte == line_feed)
        complete_frame = true;
    return_string.push_back(byte);
    return true;
}

// A line too long to be one is dropped up to its line end (the one that would have ended it)
// and the next line framed afresh. Looked at once per call, not per byte: a call adds at most
// bytes_per_call + 1 bytes, so the line never holds more than that beyond the longest.
void sensor::drop_long_line() {
    if (!dropping_long_line_) {
        std::cout << "Dropping a line longer than " << longest_sensor_line << " bytes up to its end"
                  << std::endl;
        dropping_long_line_ = true;
    }
    return_string.clear();
    if (complete_frame) {
        complete_frame = false;
        first_char.reset();
        dropping_long_line_ = false;
    }
}

// A device just opened (again) does not go on with the line or frame the link was cut off in:
// what it sent meanwhile is lost, and the rest of that reading, if it comes at all, belongs to
// no line. A complete reading still waiting to be handed out stays.
void sensor::start_framing_afresh() {
    if (!complete_frame) {
        return_string.clear();
        first_char.reset();
    }
    byte_buffer.clear();
    dropping_long_line_ = false;
}

// `took` tells whether a byte came off the device in the ordinary way.
[[gnu::always_inline]] inline bool sensor::take_byte(bool& took) {
    took = false;
    if (!attempt_connection()) return true;
    uint8_t byte = 0;
    bool got = false;
    try {
        got = device().read(&byte, 1) == 1;
        took = got;
        return lidar_ ? frame_lidar(got, byte) : frame_line(got, byte);
    } catch (const std::exception& error) {
        took = false;
        handle_lost_link(error, got ? std::optional<uint8_t>(byte) : std::nullopt);
        return true;
    }
}

std::optional<std::string> sensor::report_range_reading() {
    if (complete_frame) return hand_out();
    try {
        // Bytes known to be waiting: the receive queue only grows while we read, so it is
        // asked again only once that many have been taken.
        uint32_t known_waiting = 0;
        for (int count = 1;; ++count) {
            bool took = false;
            const bool go_on = take_byte(took);
            if (!attempt_connection()) return std::nullopt;
            if (count > bytes_per_call) break;
            known_waiting = took && known_waiting > 0 ? known_waiting - 1 : 0;
            if (known_waiting == 0) known_waiting = device().queue_status();
            if (known_waiting < 1) break;
            if (!go_on || complete_frame) break;
        }
    } catch (const std::exception& error) {
        std::cout << "Reading the sensor failed: " << error.what() << std::endl;
        try {
            attempt_connection();
        } catch (const std::exception&) {
        }
        return std::nullopt;
    }
    if (dropping_long_line_ || return_string.size() > longest_sensor_line) [[unlikely]]
        drop_long_line();
    if (complete_frame) return hand_out();
    return std::nullopt;
}

bool sensor::wait_for_bytes(wake_signal& wake, double seconds) {
    if (complete_frame || !ser) return true;
    try {
        return ser->wait_for_bytes(wake, seconds);
    } catch (const std::exception&) {
        return true;  // the next read reports it
    }
}

bool sensor::read_byte() {
    bool took = false;
    return take_byte(took);
}

// Answers false until a whole frame is in, so a call takes one byte at a time meanwhile.
bool sensor::frame_lidar(bool got, uint8_t byte) {
    if (got) byte_buffer.push_back(byte);
    while (!byte_buffer.empty()) {
        if (byte_buffer[0] == lidar_frame_header) {
            if (byte_buffer.size() == 1) return false;
            if (byte_buffer[1] == lidar_frame_header) {
                if (byte_buffer.size() < lidar_data_frame_size) return false;
                const auto distance = static_cast<uint16_t>(byte_buffer[2] | byte_buffer[3] << 8);
                const auto strength = static_cast<uint16_t>(byte_buffer[4] | byte_buffer[5] << 8);
                byte_buffer.erase(byte_buffer.begin(), byte_buffer.begin() + lidar_data_frame_size);
                const std::string text = lidar_text(distance, strength);
                return_string.assign(text.begin(), text.end());
                complete_frame = true;
                return true;
            }
        }
        byte_buffer.erase(byte_buffer.begin());
    }
    return false;
}

std::string sensor::hand_out() {
    first_char.reset();
    complete_frame = false;
    // Both buffers keep their storage, so a steady stream allocates nothing per line.
    most_recent_raw_reading.assign(return_string.begin(), return_string.end());
    return_string.clear();
    return latin1_to_utf8(most_recent_raw_reading);
}

}  // namespace halvenmark
