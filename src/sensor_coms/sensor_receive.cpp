// The receive path: bytes from the device framed into ultrasonic lines or lidar texts.
#include <algorithm>
#include <iostream>

#include "latin1_text.h"
#include "lidar_frames.h"
#include "sensor.h"

namespace halvenmark {

namespace {

// One call takes at most this many bytes plus one, so a flood without a terminator is
// worked through over several director cycles.
constexpr size_t bytes_per_call = 1400;

constexpr uint8_t carriage_return = '\r';
constexpr uint8_t line_feed = '\n';
// Envelope lines carry carriage returns inside and end only at a line feed.
constexpr uint8_t envelope_line_start = 'A';

}  // namespace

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

std::optional<std::string> sensor::report_range_reading() {
    if (complete_frame) return hand_out();
    try {
        // Only the first read of a call may wait, one read timeout, for bytes to arrive; after
        // it the call frames what has arrived and ends when the device has nothing more.
        bool may_wait = true;
        for (size_t budget = bytes_per_call + 1; budget > 0 && !complete_frame; may_wait = false) {
            if (!attempt_connection()) return std::nullopt;
            bool lost = false;
            const std::span<const uint8_t> bytes = arrived_bytes(budget, may_wait, lost);
            if (!attempt_connection()) return std::nullopt;
            if (bytes.empty()) {
                if (!lost) break;
                --budget;  // a failed read counts, so a link that keeps failing cannot hold the call
                continue;
            }
            const size_t framed = frame(bytes);
            device().consume(framed);
            budget -= framed;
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

std::span<const uint8_t> sensor::arrived_bytes(size_t most, bool may_wait, bool& lost) {
    try {
        return device().next_bytes(most, may_wait);
    } catch (const std::exception& error) {
        lost = true;
        handle_lost_link(error, std::nullopt);
        return {};
    }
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
    if (!attempt_connection()) return true;
    uint8_t byte = 0;
    bool got = false;
    try {
        got = device().read(&byte, 1) == 1;
        if (!got) return false;
        frame({&byte, 1});
        return !lidar_ || complete_frame;
    } catch (const std::exception& error) {
        handle_lost_link(error, got ? std::optional<uint8_t>(byte) : std::nullopt);
        return true;
    }
}

size_t sensor::frame(std::span<const uint8_t> bytes) {
    return lidar_ ? frame_lidar(bytes) : frame_line(bytes);
}

size_t sensor::frame_line(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return 0;
    if (!first_char) first_char = bytes.front();
    const bool envelope = *first_char == envelope_line_start;
    const auto end = std::find_if(bytes.begin(), bytes.end(), [envelope](uint8_t byte) {
        return byte == line_feed || (byte == carriage_return && !envelope);
    });
    complete_frame = end != bytes.end();
    const size_t count = static_cast<size_t>(end - bytes.begin()) + (complete_frame ? 1 : 0);
    return_string.insert(return_string.end(), bytes.begin(), bytes.begin() + count);
    return count;
}

size_t sensor::frame_lidar(std::span<const uint8_t> bytes) {
    for (size_t i = 0; i < bytes.size(); ++i)
        if (frame_lidar_byte(bytes[i])) return i + 1;
    return bytes.size();
}

bool sensor::frame_lidar_byte(uint8_t byte) {
    byte_buffer.push_back(byte);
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
