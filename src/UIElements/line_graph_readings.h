#pragma once

#include <string>
#include <vector>

#include "line_graph_ranges.h"

// The readings the operator sees: the points of a series whose x lies within the x axis's
// range, whatever the y axes show.
namespace halvenmark::UIElements {

bool in_view(double x, const axis_range& x_view);

// The y values of the points in view, in series order.
std::vector<double> values_in_view(const std::vector<double>& x, const std::vector<double>& y,
                                   const axis_range& x_view);

// A reading as text: a whole value as its digits (1500), any other in the shortest form that
// reads back as the same double (1500.25).
std::string reading_text(double value);

}  // namespace halvenmark::UIElements
