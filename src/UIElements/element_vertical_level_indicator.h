#pragma once

#include <QFrame>
#include <optional>
#include <string>

#include "element_placement.h"

namespace halvenmark::UIElements {

struct vertical_level_indicator_options {
    int width = 100;   // pixels, of the area and of the bar
    int height = 480;  // initial height in pixels; the area then follows the grid
    int row = 0;
    int column = 0;
    int rowspan = 1;
    int columnspan = 1;
    std::string color = "red";
    std::string sticky = "NSE";
};

// What one set_range call draws: the bar from bar_top down to the bottom of an area
// `height` pixels high, and an optional red arrow warning centred at warning_center_y.
struct level_drawing {
    double height = 0;
    double bar_top = 0;
    std::string warning = "";  // empty, "\/ \/ \/ \/" (beyond the scale) or "/\ /\ /\ /\" (below 0)
    double warning_center_y = 0;
    std::string color = "";
    // The share of the area's height the bar fills, in per cent to one decimal, whatever the
    // height: what assistive technology reads out.
    double fill_percent = 0;

    bool operator==(const level_drawing&) const = default;
};

// The tall bar beside the graph: a larger value leaves a shorter bar, as a tank's level seen
// from a sensor at its top. Assistive technology reads it as a bar whose value is the fill
// in per cent, as text such as "60.0 %".
class vertical_level_indicator : public QFrame {
public:
    explicit vertical_level_indicator(QWidget* master, const vertical_level_indicator_options& options = {});

    // Replaces the drawing for `value` against scale_factor, at the area's current height.
    void set_range(double value);
    // The drawing rule on its own, for an area h pixels high.
    static level_drawing draw_for(double value, double scale_factor, double h, const std::string& color);

    // Read at the next set_range. scale_factor must be positive.
    double scale_factor = 16500;
    std::string color = "";
    const int width;
    const int height;
    const int row;
    const int column;
    // The last drawing; empty until the first set_range.
    std::optional<level_drawing> drawn;
    QWidget* widget;
};

}  // namespace halvenmark::UIElements
