/*
 * Checks that replay_timeline turns each recorded line's arrival into a steady time for replay. A
 * table of small recordings marks each line as skipped or accepted, the way the journal holds it.
 * Each line goes through steady_of in order. The check then asks three things: the steady time
 * never goes back, it equals the arrival where the case says so, and the distance from the last
 * accepted reading, set against reading_gap for the line's first character, agrees with whether
 * the line was skipped. A separate test checks steady_after for the session's end.
 */
#include "replay_timeline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reading_gap.h"

namespace halvenmark {
namespace {

constexpr double noon = 1706702400.0;

// A line as the journal holds it.
struct recorded {
    double arrival;  // seconds after noon, on the time of day
    std::string line;
    bool skipped = false;
    bool accepted = false;
};

struct timeline_case {
    const char* name;
    std::vector<recorded> lines;
    // The recording's arrivals serve as they are: no clock was set, nothing was decided at
    // the edge of the gap.
    bool steady_is_arrival;
};

// Returns its argument unchanged, so each brace list in the table is built as a vector of
// recorded.
std::vector<recorded> at(std::vector<recorded> lines) { return lines; }

const timeline_case cases[] = {
    {"a_clean_recording_keeps_its_arrivals_to_the_last_bit",
     at({{0.0, "R1500\r", false, true},
         {0.03125, "R1501\r", true},
         {0.046875, "R1502\r", true},
         {0.0625, "R1503\r", false, true},
         {0.078125, "A 1 2 3\r\n"},
         {0.1875, "L01230456", false, true}}),
     true},
    {"a_time_of_day_set_back_counts_as_no_time",
     at({{0.000, "R1500\r", false, true}, {-2.000, "R1501\r", true}, {-1.900, "R1502\r", false, true}}),
     false},
    {"a_line_passed_over_stays_within_the_gap_when_the_clock_was_set_forward",
     at({{0.000, "R1500\r", false, true}, {0.055, "R1501\r", true}, {0.100, "R1502\r", false, true}}), false},
    {"a_reading_accepted_stays_beyond_the_gap_when_its_arrival_looks_too_soon",
     at({{0.000, "R1500\r", false, true}, {0.045, "R1501\r", false, true}, {0.060, "R1502\r", true}}), false},
    {"an_unreadable_line_that_passed_the_gap_leaves_the_last_accepted_reading_as_it_was",
     at({{0.000, "R1500\r", false, true}, {0.060, "Rxx\r"}, {0.090, "R1502\r", false, true}}), false},
    {"the_lidar_gap_for_lidar_lines",
     at({{0.000, "L01230456", false, true}, {0.099, "L01230456", false, true}, {0.150, "L01230456", true}}),
     false},
};

void PrintTo(const timeline_case& c, std::ostream* out) { *out << c.name; }

class replay_timeline_cases : public ::testing::TestWithParam<timeline_case> {};

INSTANTIATE_TEST_SUITE_P(recordings, replay_timeline_cases, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The director's own comparison on the steady times gives what the journal says, and the
// steady time never goes back.
TEST_P(replay_timeline_cases, every_reading_line_falls_on_the_side_of_the_gap_the_journal_says) {
    replay_timeline timeline(noon);
    std::optional<double> accepted;
    double previous = noon;
    for (const recorded& line : GetParam().lines) {
        const double arrival = noon + line.arrival;
        const double steady = timeline.steady_of(arrival, line.line, line.skipped, line.accepted);
        if (GetParam().steady_is_arrival) {
            EXPECT_EQ(steady, arrival) << line.line;
        }
        EXPECT_GE(steady, previous) << line.line;
        previous = steady;
        // Only lines whose first character has a gap, and that follow an accepted reading, are
        // compared. A line must be skipped exactly when its steady distance from the last accepted
        // reading is not above the gap.
        if (const auto gap = reading_gap(line.line.front()); gap && accepted) {
            EXPECT_EQ(steady - *accepted > *gap, !line.skipped) << line.line << " at " << line.arrival;
        }
        // Skipped and unreadable lines leave accepted as it was, so the next comparison still
        // measures from the last accepted reading.
        if (line.accepted) accepted = steady;
    }
}

TEST(replay_timeline, the_end_comes_after_the_last_line_as_recorded_and_never_before_it) {
    replay_timeline timeline(noon);
    // With no line given yet, the end is the time asked for.
    EXPECT_EQ(timeline.steady_after(noon + 3), noon + 3);
    const double last = timeline.steady_of(noon + 1, "R1500\r", false, true);
    EXPECT_EQ(timeline.steady_after(noon + 4), noon + 4);
    // An end asked for before the last line's steady time (noon, against noon + 1) comes back as
    // that steady time.
    EXPECT_EQ(timeline.steady_after(noon), last);
}

}  // namespace
}  // namespace halvenmark
