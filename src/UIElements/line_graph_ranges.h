#pragma once

#include <vector>

// The graph's axis rules, apart from any drawing so they can be checked with plain numbers.
namespace halvenmark::UIElements {

struct axis_range {
    double lower = 0;
    double upper = 1;
    bool operator==(const axis_range&) const = default;
};

// Left axis: 0 to 1 when empty, else a margin of at least 10 around the values, never below 0.
axis_range primary_y_range(const std::vector<double>& y);
// Right axis: the same with a margin of at least 100.
axis_range secondary_y_range(const std::vector<double>& y);
// The shared x axis over the primary x values and, when shown, the secondary ones: 0 to 1
// when empty, one unit either side of a single value, else a margin of at least 1.
axis_range shared_x_range(const std::vector<double>& x, const std::vector<double>& x2);

}  // namespace halvenmark::UIElements
