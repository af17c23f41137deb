/*
 * Describes a simulated sensor's target distance over time in one of three shapes chosen by a
 * factory: a constant, a tank level that rises and falls along a cosine with reproducible noise,
 * or a step script. `distance_mm` switches on the shape; the fields `a_` and `b_` hold the
 * constant or the empty and full distances.
 */
#include "target_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace halvenmark::sim {

namespace {

// A reproducible value in [-1, 1] for a seed and a millisecond (splitmix64).
double noise_unit(uint32_t seed, int64_t millisecond) {
    // The seed fills the high 32 bits and the millisecond is mixed into the low ones, so each pair
    // gives its own value.
    uint64_t z = (uint64_t{seed} << 32) ^ static_cast<uint64_t>(millisecond);
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits divided by 2^52 fall in [0, 2); subtracting 1 gives [-1, 1).
    return static_cast<double>(z >> 11) / static_cast<double>(1ull << 52) - 1.0;
}

}  // namespace

target_path target_path::fixed(double mm) {
    target_path path;
    path.a_ = mm;
    return path;
}

target_path target_path::tank(double empty_mm, double full_mm, double period_s, double noise_mm,
                              uint32_t seed) {
    target_path path;
    path.shape_ = shape::tank;
    path.a_ = empty_mm;
    path.b_ = full_mm;
    // A period of zero or less becomes 1 s, so the division in `distance_mm` never divides by
    // zero.
    path.period_ = period_s > 0 ? period_s : 1;
    path.noise_ = noise_mm;
    path.seed_ = seed;
    return path;
}

target_path target_path::script(std::vector<std::pair<double, double>> steps) {
    target_path path;
    path.shape_ = shape::script;
    // A stable sort keeps steps with equal times in their given order, so the later of them is the
    // one the lookup finds.
    std::stable_sort(steps.begin(), steps.end(), [](auto& x, auto& y) { return x.first < y.first; });
    path.steps_ = std::move(steps);
    return path;
}

double target_path::distance_mm(double seconds) const {
    switch (shape_) {
        case shape::fixed:
            return a_;
        case shape::tank: {
            // Level is 0 at the start and 1 at half the period; e.g. empty 1000, full 200, period
            // 60 s gives 600 mm at 15 s, before noise, and the same millisecond always gets the
            // same noise.
            const double level = (1 - std::cos(2 * std::numbers::pi * seconds / period_)) / 2;
            return a_ + (b_ - a_) * level + noise_ * noise_unit(seed_, std::llround(seconds * 1000));
        }
        case shape::script: {
            if (steps_.empty()) return 0;
            auto after = std::upper_bound(steps_.begin(), steps_.end(), seconds,
                                          [](double s, const auto& step) { return s < step.first; });
            // With steps (0 s, 500) and (10 s, 300): at 5 s the result is 500, at 10 s 300, and
            // before 0 s the first distance, 500.
            return after == steps_.begin() ? steps_.front().second : std::prev(after)->second;
        }
    }
    return a_;
}

}  // namespace halvenmark::sim
