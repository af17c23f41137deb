#pragma once

#include <string>
#include <vector>

#include "line_graph_ranges.h"

// Where an axis puts its ticks, apart from any drawing: on round values that the labels can
// show exactly.
namespace halvenmark::UIElements {

// How a tick's label shows its value: as a number, or, on an axis of times (seconds since the
// epoch), as the local time of day, with the date in front where the axis spans days.
enum class tick_form { number, time_of_day, date_and_time };

struct axis_ticks {
    double interval = 1;  // ticks at origin plus the multiples of this
    int decimals = 0;     // decimals of each label
    double origin = 0;
    tick_form form = tick_form::number;
    bool operator==(const axis_ticks&) const = default;
};

// The finest interval of 1, 2 or 5 times a power of ten that puts at most `max_intervals`
// intervals across the range, but no finer than 10^-max_decimals, so every label shows its
// tick exactly with at most `max_decimals` decimals.
axis_ticks ticks_for(const axis_range& range, int max_intervals, int max_decimals);

// The tick values across a range: origin plus the multiples of the interval from lower to
// upper, both included, zero as +0, into `out` (cleared first; its capacity is reused).
void tick_values(const axis_range& range, const axis_ticks& ticks, std::vector<double>& out);

// A tick's label: the value with the ticks' decimals.
std::string tick_label(double value, int decimals);
// The same in the ticks' form.
std::string tick_label(double value, const axis_ticks& ticks);

// The decimals a value in `unit` may need on an axis: none for millimetres and for values
// without a unit, two for centimetres and inches.
int unit_decimals(const std::string& unit);

}  // namespace halvenmark::UIElements
