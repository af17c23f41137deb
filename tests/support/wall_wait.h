#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace halvenmark::testing {

// For tests on the wall clock (real ptys, the kernel's USB bus): true once `condition` holds,
// false when it did not within `seconds`; it is looked at again every `step`.
inline bool holds_within(const std::function<bool()>& condition, double seconds,
                         std::chrono::milliseconds step) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

}  // namespace halvenmark::testing
