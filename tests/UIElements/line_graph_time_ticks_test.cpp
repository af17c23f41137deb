// The ticks of a recorded session's time axis: round times of the local clock, labelled as
// the operator reads a clock, with the date where the axis reaches into another day.
#include "line_graph_time_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace halvenmark::UIElements {
namespace {

// 18 December 2026, 14:00:00 UTC.
constexpr double afternoon = 1797602400;

// Sets TZ and calls tzset, so the C library's local-time conversions use the given zone. The
// destructor always sets UTC, not the earlier value, so later tests run in UTC.
struct in_zone {
    explicit in_zone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    ~in_zone() {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

// Chooses ticks for the range, fills the tick values, and formats each one with the chosen ticks,
// in that order.
std::vector<std::string> labels_across(const axis_range& range, int max_intervals) {
    const axis_ticks ticks = time_ticks_for(range, max_intervals);
    std::vector<double> values;
    tick_values(range, ticks, values);
    std::vector<std::string> labels;
    for (double v : values) labels.push_back(tick_label(v, ticks));
    return labels;
}

// Worked cases: Kolkata is 5:30 ahead of UTC, so 14:00 UTC is 19:30 local and the first whole
// local hour is 20:00. New York in December is 5 hours behind, so its labels start at 09:00.
TEST(line_graph_time_ticks, round_times_of_the_local_clock) {
    const struct {
        const char* name;
        const char* zone;
        axis_range range;
        int max_intervals;
        std::vector<std::string> labels;
    } cases[] = {
        {"an hour in minutes",
         "UTC",
         {afternoon - 60, afternoon + 3600},
         8,
         {"14:00", "14:10", "14:20", "14:30", "14:40", "14:50", "15:00"}},
        {"half a minute in seconds",
         "UTC",
         {afternoon + 1, afternoon + 31},
         8,
         {"14:00:05", "14:00:10", "14:00:15", "14:00:20", "14:00:25", "14:00:30"}},
        {"a second in tenths",
         "UTC",
         {afternoon + 0.55, afternoon + 1.45},
         8,
         {"14:00:00.6", "14:00:00.8", "14:00:01.0", "14:00:01.2", "14:00:01.4"}},
        {"the finest step",
         "UTC",
         {afternoon, afternoon + 0.03},
         8,
         {"14:00:00.00", "14:00:00.01", "14:00:00.02", "14:00:00.03"}},
        {"hours on the half hour of a zone half an hour off",
         "Asia/Kolkata",
         {afternoon, afternoon + 3 * 3600},
         3,
         {"20:00", "21:00", "22:00"}},
        {"a zone west of UTC",
         "America/New_York",
         {afternoon, afternoon + 7200},
         4,
         {"09:00", "09:30", "10:00", "10:30", "11:00"}},
        {"across midnight the date comes along",
         "UTC",
         {afternoon + 9 * 3600, afternoon + 12 * 3600},
         8,
         {"2026-12-18 23:00", "2026-12-19 00:00", "2026-12-19 01:00", "2026-12-19 02:00"}},
        {"days on local midnights, half as many for their wider labels",
         "Europe/Berlin",
         {afternoon, afternoon + 5 * 86400},
         10,
         {"2026-12-19 00:00", "2026-12-20 00:00", "2026-12-21 00:00", "2026-12-22 00:00",
          "2026-12-23 00:00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The zone applies for this case only. It returns to UTC when zone goes out of scope at
        // the end of the iteration.
        in_zone zone(c.zone);
        EXPECT_EQ(labels_across(c.range, c.max_intervals), c.labels);
    }
}

TEST(line_graph_time_ticks, no_span_and_times_beyond_the_calendar_give_labels_without_failing) {
    // A range with no span still gets a step: the finest one, 0.01 s.
    EXPECT_EQ(time_ticks_for({afternoon, afternoon}, 8).interval, 0.01);
    const axis_ticks ticks = time_ticks_for({1e300, 2e300}, 8);
    // Times the calendar cannot convert, and NaN, are labelled "?" and never treated as on another
    // date, rather than failing.
    EXPECT_EQ(tick_label(1.5e300, ticks), "?");
    EXPECT_EQ(local_date_text(std::nan("")), "?");
    EXPECT_FALSE(on_different_dates(std::nan(""), afternoon));
}

}  // namespace
}  // namespace halvenmark::UIElements
