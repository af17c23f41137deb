#include "line_graph_ticks.h"

#include <algorithm>
#include <cmath>

namespace halvenmark::UIElements {

namespace {

// 10^exponent, divided rather than multiplied below 1 so that 0.1, 0.01 come out as the
// doubles nearest to them.
double power_of_ten(int exponent) {
    return exponent >= 0 ? std::pow(10.0, exponent) : 1 / std::pow(10.0, -exponent);
}

int decimals_of(int exponent) { return std::max(0, -exponent); }

}  // namespace

axis_ticks ticks_for(const axis_range& range, int max_intervals, int max_decimals) {
    const double span = range.upper - range.lower;
    if (!std::isfinite(span) || span <= 0 || max_intervals < 1)
        return {power_of_ten(-max_decimals), max_decimals};
    const double least = span / max_intervals;
    int exponent = static_cast<int>(std::floor(std::log10(least)));
    if (exponent < -max_decimals) return {power_of_ten(-max_decimals), max_decimals};
    for (;; ++exponent) {
        for (int multiple : {1, 2, 5}) {
            const double interval = multiple * power_of_ten(exponent);
            // A hair of slack: span / max_intervals can land a rounding error above 1, 2 or 5.
            if (interval >= least * (1 - 1e-9)) return {interval, decimals_of(exponent)};
        }
    }
}

int unit_decimals(const std::string& unit) { return unit == "cm" || unit == "in" ? 2 : 0; }

}  // namespace halvenmark::UIElements
