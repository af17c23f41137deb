#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <utility>

#include "clock.h"

namespace halvenmark {

// The time of a recorded session, played at a speed (1: the recorded pace) against another clock
// (the wall clock in the program, a virtual clock in tests). It stands still while the program
// works and moves on only while the program waits (a sleep, or the replayed device waiting for
// its next line), and the device sets it to each line's recorded arrival as the program takes
// the line. So every line is handled at the very moment it was recorded, however fast the
// replay runs and however long the handling takes. It starts at speed 1.
//
// One thread waits on it, the director's; any thread may read it.
class replay_clock final : public clock {
public:
    replay_clock(clock& pace, double steady_start, double time_of_day_start);

    double now() const override { return now_.load(); }
    double steady() const override { return steady_.load(); }
    // The program's own pause (for a command's answer, a step of setting the sensor up) lasts
    // no longer than with a sensor, whatever the speed: slowed down it would leave the program
    // deaf to the operator, and to its ending, for minutes.
    void sleep(double seconds) override;
    void sleep_unless_woken(wake_signal& wake, double seconds) override;

    // Waits until the steady time is exactly `until`, or until `wake` is signalled: then it
    // stands where the pace has brought it.
    void wait_until(double until, wake_signal* wake = nullptr);
    // Stands at a recorded line's arrival, which may lie behind the time already reached.
    void stamp(double steady, double time_of_day);
    // Runs `action` once, on the waiting thread, when the steady time reaches `at` (at once
    // when it has).
    void call_at(double at, std::function<void()> action);
    // From now on at `speed` times the recorded pace.
    void set_speed(double speed);

    // A wait more than this far behind its pace (the program was held up, by a dialog say)
    // is not made up by hurrying: the replay goes on at its pace from where it is.
    static constexpr double catch_up_limit = 0.5;

private:
    // False when `wake` ended the wait early.
    bool pace_to(double target, wake_signal* wake);
    void advance_to(double steady);
    void ring_alarm();

    clock& pace_;
    double speed_ = 1;
    unsigned speed_changes_ = 0;
    // A moment both clocks agree on: from there the steady time runs at `speed_` times the
    // pace's.
    double pace_anchor_;
    double anchor_;
    std::atomic<double> steady_;
    std::atomic<double> now_;
    std::optional<std::pair<double, std::function<void()>>> alarm_;
};

}  // namespace halvenmark
