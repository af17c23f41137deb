#pragma once

#include <optional>
#include <string_view>

namespace halvenmark {

// The steady time of each line of a recorded session, for a replay that passes over exactly
// the reading lines that were passed over when they were recorded. The journal has each line's
// arrival on the time of day, but the program measured the gap between readings on its steady
// clock, from the moment it accepted a reading (a little after its arrival); the two clocks part
// whenever the system clock is set or slewed. So the steady times are built from the arrivals,
// a step back of the time of day counting as no time at all, and each reading line is moved
// just far enough to fall on the side of the gap the journal says it fell on. Plain
// arithmetic: no clock, no journal.
class replay_timeline {
public:
    // The session began at `start` on the time of day; its steady time begins there too.
    explicit replay_timeline(double start) : last_arrival_(start), last_steady_(start) {}

    // The next line, in the order they arrived: its arrival on the time of day, its text, and
    // what the recording made of it.
    double steady_of(double arrival, std::string_view line, bool skipped, bool accepted);
    // The steady time of a moment after the last line, given on the time of day.
    double steady_after(double time) const;

private:
    double last_arrival_;
    double last_steady_;
    // Steady time minus time of day. It stays 0 as long as the recording gives no reason to
    // change it, so a clean recording's steady times are its arrivals to the last bit.
    double offset_ = 0;
    std::optional<double> last_accepted_;
};

}  // namespace halvenmark
