#include <iostream>

#include "director.h"
#include "range_reading.h"

namespace halvenmark {

namespace {

// Readings closer together than this are dropped: the window cannot show them any faster.
constexpr double ultrasonic_reading_gap = 0.05;
constexpr double lidar_reading_gap = 0.1;

field_value as_field(const number_value& value) {
    return std::visit([](auto v) { return field_value(v); }, value);
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two characters of an envelope line as one sample; blanks and line ends around the
// digits are ignored. No value when no hexadecimal number is left.
std::optional<int64_t> envelope_sample(char first, char second) {
    const char pair[2] = {first, second};
    size_t begin = 0, end = 2;
    while (begin < end && is_blank(pair[begin])) ++begin;
    while (end > begin && is_blank(pair[end - 1])) --end;
    if (begin == end) return std::nullopt;
    int64_t value = 0;
    for (size_t i = begin; i < end; ++i) {
        const int digit = hex_digit(pair[i]);
        if (digit < 0) return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

display_unit directorClass::current_unit() const {
    if (in_flag) return display_unit::inches;
    if (cm_flag) return display_unit::centimetres;
    return display_unit::millimetres;
}

number_value directorClass::in_display_unit(const number_value& range_mm) const {
    return range_in_unit(range_mm, current_unit());
}

void directorClass::route_line(const std::string& line) {
    const double arrival = ctx.time.now();
    switch (line.front()) {
        case 'A':
            record_line(arrival, line);
            latest_timestamp = ctx.time.now();
            latest_volume = calculate_volume_data();
            rebuild_envelope();
            return;
        case 'R':
        case 'v':
            if (arrival - old_timestamp > ultrasonic_reading_gap) route_reading(line, arrival, false);
            return;
        case 'L':
            if (arrival - old_timestamp > lidar_reading_gap) route_reading(line, arrival, true);
            return;
        default:
            latest_timestamp = ctx.time.now();
            record_line(arrival, line);
    }
}

void directorClass::rebuild_envelope() {
    ae_data.clear();
    const std::string& raw = sensor_link->most_recent_raw_reading;
    for (size_t i = 1; i + 1 < raw.size(); i += 2) {
        auto sample = envelope_sample(raw[i], raw[i + 1]);
        if (!sample) {
            // Normally the line's own terminator.
            std::cout << "E1 invalid envelope sample at " << i << std::endl;
            return;
        }
        ae_data.push_back(*sample);
    }
}

void directorClass::route_reading(const std::string& line, double arrival, bool lidar) {
    try {
        const range_reading reading(line, "Freerun", unit_ratio, part_number);
        if (!reading.parsing_succeeded) {
            // Not a reading after all: showing or recording it would invent a range of 0.
            std::cout << "E1 unreadable reading: " << line << std::endl;
            latest_timestamp = ctx.time.now();
            record_line(arrival, line);
            return;
        }
        old_timestamp = ctx.time.now();
        const number_value range = in_display_unit(reading.best_guess_range);
        latest_range = range;
        latest_timestamp = ctx.time.now();

        post(queue_message("add_new_range")
                 .with("data", as_field(range))
                 .with("teach_data", reading.teach_confidence)
                 .with("max_range", max_range)
                 .with("raw_range", reading.raw_range));
        post(queue_message("new_debug_range")
                 .with("data", reading.debug_range)
                 .with("temperature", as_field(reading.temperature)));
        post(queue_message("new_ae")
                 .with("data", ae_data)
                 .with("temperature", as_field(reading.temperature))
                 .with("time_per_reading_constant", time_per_reading_constant));
        if (lidar) post(queue_message("add_strength_range").with("data", reading.best_guess_strength));

        most_recent_saveable_debug_range = line;
        most_recent_saveable_ae = ae_data;
        latest_volume = calculate_volume_data();
        record_reading(arrival, line, reading);
    } catch (const std::exception& error) {
        // What was done before the failure stays.
        std::cout << "E1 " << error.what() << std::endl;
    }
}

}  // namespace halvenmark
