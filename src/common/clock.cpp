/*
 * Implements both clocks. The wall clock reads the system and steady clocks and sleeps for real.
 * The virtual clock holds its steady time in an atomic `now_`, and that time moves only on
 * `advance` or a sleep. Pending actions wait in a time-ordered multimap behind a mutex, with
 * `has_actions_` as a quick check. `move_to` takes actions one at a time through `take_action_due`
 * and runs each at its own moment.
 */
#include "clock.h"

#include <poll.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace halvenmark {

double wall_clock::now() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

double wall_clock::steady() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void wall_clock::sleep(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void wall_clock::sleep_unless_woken(wake_signal& wake, double seconds) {
    // On the steady clock, as `sleep`: setting the time of day must not stretch the wait. The
    // wake-up's descriptor is readable exactly while a signal is pending.
    const double until = steady() + seconds;
    pollfd woken{wake.event_fd(), POLLIN, 0};
    // `left` is measured again from the steady clock on each turn, so a ppoll that times out early
    // or is interrupted waits out only the rest; 2.25 s left gives a timeout of {2, 250000000}.
    for (double left = seconds; left > 0; left = until - steady()) {
        const double whole = std::floor(left);
        const timespec timeout{static_cast<time_t>(whole), static_cast<long>((left - whole) * 1e9)};
        if (ppoll(&woken, 1, &timeout, nullptr) > 0) return;
    }
}

void virtual_clock::sleep_unless_woken(wake_signal& wake, double seconds) {
    // A wake already pending returns without moving the time at all.
    if (wake.signalled() || seconds <= 0) return;
    // With actions pending, an action that signals `wake` ends the sleep at that action's time
    // instead of at the full `seconds`.
    if (has_actions_.load()) {
        move_to(steady() + seconds, &wake);
    } else {
        advance(seconds);
    }
}

void virtual_clock::advance(double seconds) {
    if (has_actions_.load()) {
        move_to(steady() + seconds, nullptr);
        return;
    }
    double current = now_.load();
    // On failure `current` is reloaded, so advances from two threads both count.
    while (!now_.compare_exchange_weak(current, current + seconds)) {
    }
}

void virtual_clock::at(double steady_time, std::function<void()> action) {
    std::lock_guard lock(actions_mutex_);
    actions_.emplace(steady_time, std::move(action));
    has_actions_.store(true);
}

void virtual_clock::move_to(double target, wake_signal* wake) {
    while (auto due = take_action_due(target)) {
        // The time never goes back: with now at 100, an action set for 90 runs at 100, and
        // `move_to(105)` then ends at 105.
        if (due->first > now_.load()) now_.store(due->first);
        due->second();
        // Returning here leaves the time at the waking action's moment, short of `target`.
        if (wake != nullptr && wake->signalled()) return;
    }
    if (target > now_.load()) now_.store(target);
}

std::optional<std::pair<double, std::function<void()>>> virtual_clock::take_action_due(double target) {
    std::lock_guard lock(actions_mutex_);
    // The multimap keeps actions with equal times in the order they were added, so they run in
    // that order.
    if (actions_.empty() || actions_.begin()->first > target) return std::nullopt;
    const auto first = actions_.begin();
    // The action is moved out and erased under the lock but run by `move_to` after the lock is
    // released, so an action may itself call `at`.
    std::pair<double, std::function<void()>> due{first->first, std::move(first->second)};
    actions_.erase(first);
    has_actions_.store(!actions_.empty());
    return due;
}

}  // namespace halvenmark
