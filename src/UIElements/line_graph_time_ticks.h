#pragma once

#include <string>

#include "line_graph_ticks.h"

// The ticks of an axis of times, seconds since the epoch, as the operator reads a clock: on
// round times of the local day (whole seconds, minutes, hours, midnights), labelled with the
// time of day, and with the date too where the axis reaches from one day into another.
namespace halvenmark::UIElements {

// The finest round interval (a hundredth of a second up to days) that puts at most
// `max_intervals` intervals across the range, the labels' form and decimals with it. An axis
// that spans days gets half as many, as its labels are twice as wide.
axis_ticks time_ticks_for(const axis_range& seconds, int max_intervals);

// A tick's label in local time: "14:05" on ticks of whole minutes, "14:05:30" on seconds,
// "14:05:30.25" with the ticks' decimals; the date in front for date_and_time.
std::string time_tick_label(double seconds, const axis_ticks& ticks);

// The local date of a time: "2026-12-18".
std::string local_date_text(double seconds);

// Whether two times fall on different local dates.
bool on_different_dates(double a, double b);

}  // namespace halvenmark::UIElements
