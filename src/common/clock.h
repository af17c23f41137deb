#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "wake_signal.h"

namespace halvenmark {

// Time as the program sees it: seconds since the epoch, fractional. Everything that waits
// or reads the time is handed one, so tests can run long waits in no real time.
class clock {
public:
    virtual ~clock() = default;
    // The time of day, for stamping what happened; it jumps when the system clock is set.
    virtual double now() const = 0;
    // Seconds on a clock that is never set, for measuring waits and pauses: a wall clock
    // stepped back must not stretch them.
    virtual double steady() const = 0;
    virtual void sleep(double seconds) = 0;
    // Sleeps like `sleep`, but a signal of `wake` ends it early (or keeps it from starting).
    virtual void sleep_unless_woken(wake_signal& wake, double seconds) = 0;
};

class wall_clock final : public clock {
public:
    double now() const override;
    double steady() const override;
    void sleep(double seconds) override;
    void sleep_unless_woken(wake_signal& wake, double seconds) override;
};

// Advances only when someone sleeps on it (or a simulated read waits out its timeout), so
// a test of a 29-second scan runs in microseconds and always gives the same result. Its
// steady time starts equal to the time of day; `set_time_of_day_by` moves only the latter.
class virtual_clock final : public clock {
public:
    explicit virtual_clock(double start = 1700000000.0) : now_(start) {}
    double now() const override { return now_.load() + set_by_.load(); }
    double steady() const override { return now_.load(); }
    void sleep(double seconds) override {
        if (seconds > 0) advance(seconds);
    }
    void sleep_unless_woken(wake_signal& wake, double seconds) override;
    void advance(double seconds);
    // As when the system clock is set, by `seconds` (negative: back).
    void set_time_of_day_by(double seconds) { set_by_.store(set_by_.load() + seconds); }

    // Runs `action` once the steady time reaches `steady_time`: what another thread would do at
    // that moment (post a message, close the window). Whoever moves the time past it runs it,
    // and a sleep_unless_woken whose wake it signals ends there.
    void at(double steady_time, std::function<void()> action);

private:
    // To `target`, running the actions due on the way; with `wake`, stops after the action
    // that signals it.
    void move_to(double target, wake_signal* wake);
    // The earliest action due by `target`, taken off the list; none when none is.
    std::optional<std::pair<double, std::function<void()>>> take_action_due(double target);

    std::atomic<double> now_;
    std::atomic<double> set_by_{0};
    std::mutex actions_mutex_;
    std::multimap<double, std::function<void()>> actions_;  // guarded by actions_mutex_
    std::atomic<bool> has_actions_{false};
};

}  // namespace halvenmark
