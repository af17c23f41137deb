#pragma once

#include <algorithm>
#include <cmath>

namespace halvenmark::poll_timing {

// The poll's pace while there is work, and the intervals of its periodic duties (each falls
// due once "more than" its interval has passed).
inline constexpr int pace_ms = 5;
inline constexpr double list_refresh_interval = 1.0;
inline constexpr double dots_interval = 0.5;
inline constexpr double parameters_update_interval = 0.5;

// The timer's delay for a duty `seconds` from now: just past it, and never below the pace.
inline int delay_ms(double seconds) {
    return std::max(pace_ms, static_cast<int>(std::floor(seconds * 1000)) + 1);
}

}  // namespace halvenmark::poll_timing
