#pragma once

#include <span>
#include <vector>

#include "line_graph_ranges.h"

// A line reduced to what a screen can show of it: each pixel column keeps only its lowest and
// its highest point, in the order the line reached them, so the line still passes through
// every extreme and no peak disappears, while drawing costs in proportion to the chart's
// width. A column of one or two points keeps them as they are, so a line with no more points
// than columns is drawn exactly as given. Apart from any drawing, so it can be checked with
// plain numbers and fed from anywhere: a series of readings, or summaries that already hold a
// minimum and a maximum per bucket.
namespace halvenmark::UIElements {

struct chart_point {
    double x = 0;
    double y = 0;
    bool operator==(const chart_point&) const = default;
};

// A bucket of readings summarised by its position and its extremes.
struct value_bucket {
    double x = 0;
    double low = 0;
    double high = 0;
};

// `columns` columns of equal width across `x_view`.
struct column_grid {
    axis_range x_view;
    int columns = 1;
};

// Reduces a line given as points in line order into `out`, which is cleared first and whose
// capacity is reused. Outside x_view only the first and the last point of each run of points
// beside the view are kept: the rest of such a run cannot reach into the view.
void reduce_to_columns(std::span<const double> x, std::span<const double> y, const column_grid& grid,
                       std::vector<chart_point>& out);
// The same from summaries: a bucket is its low and then its high value, both at its x.
void reduce_to_columns(std::span<const value_bucket> buckets, const column_grid& grid,
                       std::vector<chart_point>& out);

}  // namespace halvenmark::UIElements
