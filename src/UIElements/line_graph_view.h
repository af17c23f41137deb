#pragma once

#include "line_graph_ranges.h"

// The operator's view of the chart as plain numbers: zooming around a point, panning, and the
// conversion between pixels and axis values that both need. Each function works on one axis.
namespace halvenmark::UIElements {

// An axis drawn over `length` pixels starting at pixel `start`; y axes grow upward.
struct axis_pixels {
    double start = 0;
    double length = 1;
    bool upward = false;
};

// The value an axis shows at a pixel.
double value_at_pixel(const axis_range& range, const axis_pixels& axis, double pixel);

// Zooms by `factor` (below 1 zooms in) so that `at` keeps its place on the screen. The span
// stays between 0.01, the finest step the axes label, and 1e12.
axis_range zoomed(const axis_range& range, double at, double factor);

// Moves the view by `by` in axis units.
axis_range panned(const axis_range& range, double by);

// Moves the view with a pointer dragged `pixels` along the axis, so the drawing follows it.
axis_range dragged(const axis_range& range, const axis_pixels& axis, double pixels);

// The range between two values given in either order, as the sides of a rubber band; never
// narrower than 0.01.
axis_range between(double a, double b);

// The zoom factor of a wheel turned by `angle_delta` eighths of a degree (120 per notch): each
// notch away from the operator zooms in to 80 %, each notch towards them back out.
double wheel_zoom_factor(int angle_delta);

}  // namespace halvenmark::UIElements
