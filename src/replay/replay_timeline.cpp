#include "replay_timeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "reading_gap.h"

namespace halvenmark {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// The director compares `arrival - accepted > gap` in doubles; these answer it exactly.
double first_beyond_gap(double accepted, double gap) {
    double steady = accepted + gap;
    while (!(steady - accepted > gap)) steady = std::nextafter(steady, infinity);
    return steady;
}

double last_within_gap(double accepted, double gap) {
    double steady = accepted + gap;
    while (steady - accepted > gap) steady = std::nextafter(steady, -infinity);
    return steady;
}

}  // namespace

double replay_timeline::steady_of(double arrival, std::string_view line, bool skipped, bool accepted) {
    double steady = steady_after(arrival);
    const std::optional<double> gap = line.empty() ? std::nullopt : reading_gap(line.front());
    // Before the session's first accepted reading the gap was measured from one of an earlier
    // session, which a replay does not have.
    if (gap && last_accepted_) {
        if (skipped)
            steady = std::min(steady, last_within_gap(*last_accepted_, *gap));
        else
            steady = std::max(steady, first_beyond_gap(*last_accepted_, *gap));
    }
    if (steady != arrival + offset_) offset_ = steady - arrival;
    if (accepted) last_accepted_ = steady;
    last_arrival_ = arrival;
    last_steady_ = steady;
    return steady;
}

double replay_timeline::steady_after(double time) const {
    // A step back of the time of day counts as no time at all.
    return time < last_arrival_ ? last_steady_ : time + offset_;
}

}  // namespace halvenmark
