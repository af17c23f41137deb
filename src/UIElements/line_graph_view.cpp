/*
 * Turns the operator's zooming, panning, dragging and rubber bands into new axis ranges, one axis
 * at a time, as plain arithmetic on axis_range and axis_pixels.
 */
#include "line_graph_view.h"

#include <algorithm>
#include <cmath>

namespace halvenmark::UIElements {

namespace {

constexpr double least_span = 0.01;
constexpr double greatest_span = 1e12;
constexpr double zoom_per_notch = 0.8;
constexpr double angle_per_notch = 120;

double span_of(const axis_range& range) { return range.upper - range.lower; }

}  // namespace

double value_at_pixel(const axis_range& range, const axis_pixels& axis, double pixel) {
    // An upward axis flips the fraction, so pixel start shows upper and start plus length shows
    // lower.
    double fraction = (pixel - axis.start) / axis.length;
    if (axis.upward) fraction = 1 - fraction;
    return range.lower + fraction * span_of(range);
}

axis_range zoomed(const axis_range& range, double at, double factor) {
    const double span = span_of(range);
    if (!(span > 0)) return range;
    const double wanted = std::clamp(span * factor, least_span, greatest_span);
    const double scale = wanted / span;
    // Both sides scale about at. Zooming 0 to 100 at 25 by 0.8 gives 5 to 85.
    return {at - (at - range.lower) * scale, at + (range.upper - at) * scale};
}

axis_range panned(const axis_range& range, double by) { return {range.lower + by, range.upper + by}; }

axis_range dragged(const axis_range& range, const axis_pixels& axis, double pixels) {
    const double by = pixels / axis.length * span_of(range);
    // Dragging toward higher pixels moves the range down, so the drawing follows the pointer.
    // Upward y axes flip that sign.
    return panned(range, axis.upward ? by : -by);
}

axis_range between(double a, double b) {
    const axis_range range{std::min(a, b), std::max(a, b)};
    if (span_of(range) >= least_span) return range;
    const double middle = (range.lower + range.upper) / 2;
    return {middle - least_span / 2, middle + least_span / 2};
}

double wheel_zoom_factor(int angle_delta) { return std::pow(zoom_per_notch, angle_delta / angle_per_notch); }

}  // namespace halvenmark::UIElements
