#include "ending_clock.h"

#include <algorithm>

namespace halvenmark {

namespace {

// The longest a sleep on another signal goes without looking at the end.
constexpr double end_check_interval = 0.1;

}  // namespace

void ending_clock::sleep(double seconds) {
    end_.throw_if_requested();
    base_.sleep_unless_woken(end_.signal(), seconds);
    end_.throw_if_requested();
}

void ending_clock::sleep_unless_woken(wake_signal& wake, double seconds) {
    // A clock sleeps on one signal at a time: the end is looked at between short slices.
    const double until = base_.steady() + seconds;
    for (double left = seconds; left > 0 && !wake.signalled(); left = until - base_.steady()) {
        end_.throw_if_requested();
        base_.sleep_unless_woken(wake, std::min(left, end_check_interval));
    }
    end_.throw_if_requested();
}

}  // namespace halvenmark
