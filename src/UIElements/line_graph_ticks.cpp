#include "line_graph_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "line_graph_time_ticks.h"

namespace halvenmark::UIElements {

namespace {

// 10^exponent, divided rather than multiplied below 1 so that 0.1, 0.01 come out as the
// doubles nearest to them.
double power_of_ten(int exponent) {
    return exponent >= 0 ? std::pow(10.0, exponent) : 1 / std::pow(10.0, -exponent);
}

int decimals_of(int exponent) { return std::max(0, -exponent); }

// Far more than any axis shows (ticks_for gives at most a dozen).
constexpr int most_ticks = 1000;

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

void tick_values(const axis_range& range, const axis_ticks& ticks, std::vector<double>& out) {
    out.clear();
    if (!(ticks.interval > 0) || !std::isfinite(range.lower) || !std::isfinite(range.upper)) return;
    // Each value from its own multiple, so rounding errors do not pile up along the axis. The
    // bound stops an interval far finer than the values' precision.
    const double first = std::ceil((range.lower - ticks.origin) / ticks.interval);
    for (int i = 0; i < most_ticks; ++i) {
        const double value = ticks.origin + (first + i) * ticks.interval;
        if (value > range.upper) break;
        out.push_back(value == 0 ? 0.0 : value);  // no "-0" label
    }
}

std::string tick_label(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string tick_label(double value, const axis_ticks& ticks) {
    return ticks.form == tick_form::number ? tick_label(value, ticks.decimals)
                                           : time_tick_label(value, ticks);
}

int unit_decimals(const std::string& unit) { return unit == "cm" || unit == "in" ? 2 : 0; }

}  // namespace halvenmark::UIElements
