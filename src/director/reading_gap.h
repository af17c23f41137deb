#pragma once

#include <optional>

namespace halvenmark {

// The window takes at most one reading per this many seconds: a reading line ("R" or "v" from
// an ultrasonic sensor, "L" from the lidar) that arrives sooner after the last accepted reading
// is passed over. No value for a line that is no reading line.
inline std::optional<double> reading_gap(char first_character) {
    switch (first_character) {
        case 'R':
        case 'v':
            return 0.05;
        case 'L':
            return 0.1;
        default:
            return std::nullopt;
    }
}

}  // namespace halvenmark
