/*
 * Implements the replay clock: its steady time and time of day move only in advance_to (reached
 * through pace_to, which sleeps on the pace clock for the span left at the current speed) and in
 * stamp. wait_until cuts each wait into legs that end at the pending alarm, so the action given to
 * call_at runs on the waiting thread as soon as its time is reached. set_speed re-anchors the
 * mapping from pace time to steady time, so a change of speed never makes the steady time jump.
 */
#include "replay_clock.h"

#include <algorithm>

namespace halvenmark {

replay_clock::replay_clock(clock& pace, double steady_start, double time_of_day_start)
    : pace_(pace),
      pace_anchor_(pace.steady()),
      anchor_(steady_start),
      steady_(steady_start),
      now_(time_of_day_start) {}

void replay_clock::sleep(double seconds) {
    const double asked = speed_;
    // Only a speed below 1 is changed: at speed 0.25 a 2 s sleep still lasts 2 s of pace, not 8.
    if (asked >= 1) return wait_until(steady() + seconds);
    set_speed(1);
    const unsigned changes = speed_changes_;
    wait_until(steady() + seconds);
    // Unless the session's end came during it and set the speed for good.
    if (speed_changes_ == changes) set_speed(asked);
}

void replay_clock::sleep_unless_woken(wake_signal& wake, double seconds) {
    if (!wake.signalled()) wait_until(steady() + seconds, &wake);
}

void replay_clock::wait_until(double until, wake_signal* wake) {
    for (;;) {
        // Example: until 10 with an alarm at 7 gives a leg to 7, the alarm rings, then a leg to
        // 10; the loop also ends when a wake cuts a leg short.
        const double leg = alarm_ ? std::min(until, alarm_->first) : until;
        const bool reached = pace_to(leg, wake);
        ring_alarm();
        if (!reached || leg == until) return;
    }
}

void replay_clock::stamp(double steady, double time_of_day) {
    steady_ = steady;
    now_ = time_of_day;
    ring_alarm();
}

void replay_clock::call_at(double at, std::function<void()> action) {
    alarm_.emplace(at, std::move(action));
    ring_alarm();
}

void replay_clock::set_speed(double speed) {
    pace_anchor_ = pace_.steady();
    anchor_ = steady();
    speed_ = speed;
    ++speed_changes_;
}

bool replay_clock::pace_to(double target, wake_signal* wake) {
    const double from = steady();
    if (target <= from) return true;
    // The pace time at which `target` is due, minus the pace time now. Example: pace anchor 100,
    // steady anchor 50, speed 2, target 60, pace now 103: 100 + 5 - 103 = 2 s to sleep.
    double wait = pace_anchor_ + (target - anchor_) / speed_ - pace_.steady();
    // Re-anchoring here makes the wait the whole span from the present point at the current speed.
    if (wait < -catch_up_limit) {
        pace_anchor_ = pace_.steady();
        anchor_ = from;
        wait = (target - from) / speed_;
    }
    if (wait > 0) {
        const double pace_start = pace_.steady();
        if (wake)
            pace_.sleep_unless_woken(*wake, wait);
        else
            pace_.sleep(wait);
        if (wake && wake->signalled()) {
            // Woken early, the steady time moves by the pace time actually slept times the speed,
            // kept between `from` and `target`.
            const double reached = from + (pace_.steady() - pace_start) * speed_;
            advance_to(std::clamp(reached, from, target));
            return false;
        }
    }
    advance_to(target);
    return true;
}

void replay_clock::advance_to(double steady) {
    // Both move by the same span; the steady time lands on `steady` exactly.
    now_ = now_.load() + (steady - steady_.load());
    steady_ = steady;
}

void replay_clock::ring_alarm() {
    if (!alarm_ || steady() < alarm_->first) return;
    const std::function<void()> action = std::move(alarm_->second);
    alarm_.reset();
    action();
}

}  // namespace halvenmark
