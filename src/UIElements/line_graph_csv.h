#pragma once

#include <string>

#include "line_graph_data.h"
#include "line_graph_ranges.h"

namespace halvenmark::UIElements {

// The shown readings whose x lies in `x_view`, as comma-separated text: a heading line
// ("index,value", with the secondary series enabled "index,value,brightness"), then a line
// per index in ascending order. A series with no point at an index leaves its field empty.
std::string readings_csv(const line_graph_data& series, const axis_range& x_view);

}  // namespace halvenmark::UIElements
