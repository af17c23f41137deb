#include "line_graph_readings.h"

#include <cmath>
#include <cstdint>

#include "number_text.h"

namespace halvenmark::UIElements {

namespace {

// Beyond this a double no longer holds every whole number, and the digits would claim a
// precision it lacks.
constexpr double largest_whole_text = 1e15;

}  // namespace

bool in_view(double x, const axis_range& x_view) { return x >= x_view.lower && x <= x_view.upper; }

std::vector<double> values_in_view(const std::vector<double>& x, const std::vector<double>& y,
                                   const axis_range& x_view) {
    std::vector<double> values;
    values.reserve(y.size());
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (in_view(x[i], x_view)) values.push_back(y[i]);
    return values;
}

std::string reading_text(double value) {
    if (std::trunc(value) == value && std::abs(value) < largest_whole_text)
        return number_text(static_cast<int64_t>(value));
    return number_text(value);
}

}  // namespace halvenmark::UIElements
