/*
 * Works out the ranges the graph's axes start from, using only the values. Each y range gets a
 * margin and never goes below 0. The shared x range covers both series with a slim margin.
 */
#include "line_graph_ranges.h"

#include <algorithm>

namespace halvenmark::UIElements {

namespace {

axis_range y_range(const std::vector<double>& y, double least_margin) {
    if (y.empty()) return {0, 1};
    const auto [low, high] = std::minmax_element(y.begin(), y.end());
    // For values 20 to 80 with least_margin 10, the margin is max(10, 6) = 10, so the range is 10
    // to 90.
    const double margin = std::max(least_margin, 0.1 * (*high - *low));
    return {std::max(0.0, *low - margin), *high + margin};
}

}  // namespace

axis_range primary_y_range(const std::vector<double>& y) { return y_range(y, 10); }

axis_range secondary_y_range(const std::vector<double>& y) { return y_range(y, 100); }

axis_range shared_x_range(const std::vector<double>& x, const std::vector<double>& x2) {
    if (x.empty() && x2.empty()) return {0, 1};
    // The bounds start from a real value, so the min and max loop needs no infinities to begin
    // with.
    double low = x.empty() ? x2.front() : x.front();
    double high = low;
    for (const auto* values : {&x, &x2}) {
        for (double v : *values) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    if (low == high) return {low - 1, high + 1};
    const double margin = std::max(0.01 * (high - low), 1.0);
    return {low - margin, high + margin};
}

}  // namespace halvenmark::UIElements
