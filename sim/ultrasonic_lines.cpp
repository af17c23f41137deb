// The texts an ultrasonic sensor sends: range lines, debug lines and envelope lines.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "number_text.h"
#include "ultrasonic_device.h"

namespace halvenmark::sim {

namespace {

// Echo time per millimetre of range at 293.15 K, in microseconds.
constexpr double microseconds_per_mm = 5.8285;

}  // namespace

int ultrasonic_device::native_range(double mm) const {
    const double native = std::round(mm / profile_.unit_ratio);
    if (std::isnan(native)) return max_range_;  // a path out of all range: nothing in view
    return static_cast<int>(std::clamp(native, 0.0, static_cast<double>(max_range_)));
}

int ultrasonic_device::echo_sample(double mm) const {
    if (profile_.time_per_reading_constant <= 0) return 0;
    const double clamped_mm = native_range(mm) * profile_.unit_ratio;
    return static_cast<int>(
        std::lround(clamped_mm * microseconds_per_mm / profile_.time_per_reading_constant));
}

std::string ultrasonic_device::range_line(double mm) const {
    std::string line = "R" + zero_padded(native_range(mm), profile_.output_digit_count);
    if (profile_.commandable) line += " T" + std::to_string(config_.teach_confidence);
    return line + "\r";
}

// Tokens are cut at single blanks and read without their first letter. The temperature
// models' lines hold "o", "k" and "R": token 6 teach, 7 range, 9 debug range, 10 kelvin
// times 100. The others hold "R" and "v" but no "o" or "k": token 1 debug range, 6 teach,
// 7 range. Neither holds an "L", which would make the line a lidar text.
std::string ultrasonic_device::debug_line(double mm) const {
    const std::string teach = "T" + std::to_string(config_.teach_confidence);
    const std::string range = "R" + zero_padded(native_range(mm), profile_.output_digit_count);
    const std::string echo = std::to_string(echo_sample(mm));
    if (profile_.temperature_toggle) {
        const long kelvin = std::lround(config_.temperature_k * 100);
        return "v1 a200 w4 n12 g3 o0 " + teach + " " + range + " s0 d" + echo + " k" +
               std::to_string(kelvin) + "\r";
    }
    return "v1 d" + echo + " a200 w4 n12 g3 " + teach + " " + range + "\r";
}

// Ring-down at the start, a low noise floor and a peak at the target's echo; a target at
// or beyond the maximum range gives no peak.
std::string ultrasonic_device::envelope_line(double mm) const {
    const bool target_seen = native_range(mm) < max_range_;
    const int echo = echo_sample(mm);
    std::string line = "A";
    char hex[3];
    for (int i = 0; i < config_.envelope_samples; ++i) {
        double level = 8 + (i * 29 + echo * 7) % 9;
        level += std::max(0, 255 - 20 * i);
        if (target_seen) level += 220 * std::exp(-(i - echo) * (i - echo) / 18.0);
        std::snprintf(hex, sizeof hex, "%02X", static_cast<int>(std::clamp(level, 0.0, 255.0)));
        line += hex;
    }
    return line + "\r\n";
}

}  // namespace halvenmark::sim
