// Recorded sessions of a real journal on the chart: the statistics of any view are those of
// its readings counted one by one, a single spike shows at every zoom, and the sessions are
// offered with the connected sensor's first.
#include "session_chart_history.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <random>

#include "connected_sensor.h"
#include "journal_fixture.h"
#include "journal_history_library.h"
#include "line_graph_shown.h"

namespace halvenmark {
namespace {

using UIElements::axis_range;
using UIElements::chart_point;
using UIElements::line_graph_chart;
using UIElements::reading_statistics;

struct session_chart_history_test : testing::journal_fixture {
    // Each reading's time and range, as the journal holds them.
    std::vector<std::pair<double, double>> recorded() {
        journal_reader reader(journal_path);
        // A reading's time is the sum of the time and recorded_after columns. Rows without a range
        // are skipped, and ordering by id keeps the order in which they were written.
        sqlite_statement rows(
            reader.db(),
            "SELECT time + recorded_after, range_mm FROM lines WHERE range_mm NOT NULL ORDER BY id");
        std::vector<std::pair<double, double>> all;
        while (rows.step()) all.emplace_back(rows.real(0), rows.real(1));
        return all;
    }
};

// Recomputes count, minimum, maximum, mean and population standard deviation (dividing by n) from
// the raw values, then scales them into display units. Example: values 1000 and 1200 at scale 1
// give mean 1100 and deviation sqrt((100² + 100²) / 2) = 100.
void expect_figures(const reading_statistics& actual, const std::vector<double>& values, double scale) {
    // A count mismatch ends the check here, since the other figures would be compared over
    // different sets. For an empty view, only the count of 0 is checked.
    ASSERT_EQ(actual.count, values.size());
    if (values.empty()) return;
    double sum = 0;
    for (double v : values) sum += v;
    const double mean = sum / static_cast<double>(values.size());
    double squares = 0;
    for (double v : values) squares += (v - mean) * (v - mean);
    EXPECT_DOUBLE_EQ(actual.minimum, *std::min_element(values.begin(), values.end()) * scale);
    EXPECT_DOUBLE_EQ(actual.maximum, *std::max_element(values.begin(), values.end()) * scale);
    // The mean tolerance is relative, 1e-9 of the scaled mean. The deviation tolerance uses 1 +
    // mean, so it stays above zero even when the mean is zero.
    EXPECT_NEAR(actual.mean, mean * scale, 1e-9 * mean * scale);
    EXPECT_NEAR(actual.standard_deviation, std::sqrt(squares / static_cast<double>(values.size())) * scale,
                1e-6 * (1 + mean * scale));
}

// Seed 7 makes the 30000 random ranges and the random views the same on every run.
TEST_F(session_chart_history_test, the_statistics_of_any_view_are_those_of_its_readings_counted_one_by_one) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int64_t> range(200, 6000);
    std::vector<int64_t> ranges(30000);
    for (int64_t& r : ranges) r = range(random);
    journal_ranges(ranges, 0.1);
    const std::vector<std::pair<double, double>> all = recorded();
    const double first = all.front().first, last = all.back().first;
    std::uniform_real_distribution<double> at(first, last);
    // The fixed views are the whole span, one that begins 100 s before the first reading and ends
    // 5 s after it, and the last 0.35 s. Twenty random spans follow, each ordered so that lower is
    // not above upper.
    std::vector<axis_range> views = {{first, last}, {first - 100, first + 5}, {last - 0.35, last}};
    for (int i = 0; i < 20; ++i) {
        const double a = at(random), b = at(random);
        views.push_back({std::min(a, b), std::max(a, b)});
    }
    // The same views are checked in two units, so unit scaling is covered for every figure.
    for (const display_unit unit : {display_unit::millimetres, display_unit::inches}) {
        session_chart_history history(journal_path, 1, unit);
        for (const axis_range& view : views) {
            // Prints the view in seconds relative to the first reading, so a failing case can be
            // located.
            SCOPED_TRACE(::testing::Message() << view.lower - first << " to " << view.upper - first << " s");
            history.read(view, 800);
            std::vector<double> in_view;
            // Readings count as in the view when their time lies in the closed interval, with both
            // ends included.
            for (const auto& [time, mm] : all)
                if (time >= view.lower && time <= view.upper) in_view.push_back(mm);
            // from_millimetres(1, unit) is the size of one millimetre in the display unit. The
            // expected figures are computed in millimetres and then multiplied by it.
            expect_figures(history.range_figures(), in_view, from_millimetres(1, unit));
        }
    }
}

TEST_F(session_chart_history_test, a_lidars_brightness_is_summarised_beside_its_ranges) {
    // Every range is 1200 mm, so in centimetres the range maximum must be 120. The expected
    // brightness is 100 + i % 900 for each reading i.
    journal_ranges(std::vector<int64_t>(5000, 1200), 0.001, true);
    session_chart_history history(journal_path, 1, display_unit::centimetres);
    EXPECT_TRUE(history.brightness());
    // Reads over the full span that the history itself reports.
    history.read(*history.times(), 100);
    std::vector<double> brightness;
    for (int i = 0; i < 5000; ++i) brightness.push_back(100 + i % 900);
    expect_figures(history.brightness_figures(), brightness, 1);
    EXPECT_EQ(history.range_figures().maximum, 120);
    // Both lines come from the same readings, so they must have the same number of points.
    EXPECT_EQ(history.range_line().size(), history.brightness_line().size());
}

TEST_F(session_chart_history_test, one_spike_shows_on_the_chart_at_every_zoom) {
    std::vector<int64_t> ranges(50000, 1000);
    // A single 5000 reading among 50000 flat readings of 1000.
    ranges[31337] = 5000;
    journal_ranges(ranges, 0.1);
    const double spike = recorded()[31337].first;
    UIElements::testing::shown_graph shown;
    shown.graph.show_history(
        std::make_unique<session_chart_history>(journal_path, 1, display_unit::millimetres));
    shown.settle();
    const line_graph_chart& chart = shown.graph.chart();
    // Zooms forty times by 0.8 around the spike's pixel. At each step the highest drawn point must
    // still be the spike, and the number of drawn points must stay within twice the plot width in
    // pixels plus 4.
    for (int zoom = 0; zoom < 40; ++zoom) {
        SCOPED_TRACE(::testing::Message()
                     << "zoom " << zoom << ", span "
                     << chart.x_axis().range().upper - chart.x_axis().range().lower << " s");
        const std::vector<chart_point>& drawn = chart.drawn_points(line_graph_chart::line_id::primary);
        double highest = 0;
        for (const chart_point& p : drawn) highest = std::max(highest, p.y);
        EXPECT_EQ(highest, 5000);
        EXPECT_LE(drawn.size(), 2 * static_cast<std::size_t>(std::ceil(chart.plot_area().width())) + 4);
        // The zoom centre is recomputed from the current axis each time, so it follows the spike
        // wherever it is drawn.
        shown.graph.zoom_at(QPointF(chart.x_axis().pixel_of(spike), 100), 0.8, false);
    }
}

TEST_F(session_chart_history_test, the_connected_sensors_sessions_come_first_each_group_newest_first) {
    {
        // The journal is written inside a block, so it is flushed and destroyed before the library
        // opens the file.
        journal book_of_them(journal_path, journal_limits{}, time);
        // Five 60-second sessions, numbered 1 to 5 for serials S0, S1, S0, S1 and S2.
        for (const char* serial : {"S0", "S1", "S0", "S1", "S2"}) {
            book_of_them.session_started(
                session_start{time.now(), "", serial, "KD0161 Quillaro", "KD0161", "", "V1.2.1", {}, {}});
            time.advance(60);
            book_of_them.session_ended(time.now());
        }
        book_of_them.flush();
    }
    connected_sensor sensor;
    journal_history_library library(journal_path, sensor, [] { return display_unit::millimetres; });
    const auto listed = [&] {
        std::vector<std::string> ids;
        for (const auto& row : library.sessions().rows) ids.push_back(row[0]);
        return ids;
    };
    // With no sensor connected, the list is plain newest first.
    EXPECT_EQ(listed(), (std::vector<std::string>{"5", "4", "3", "2", "1"}));
    sensor.session_started(session_start{.serial_number = "S1"});
    // With S1 connected, its sessions 4 and 2 lead, newest first, followed by the others (5, 3, 1)
    // in the same order.
    EXPECT_EQ(listed(), (std::vector<std::string>{"4", "2", "5", "3", "1"}));
    // open takes a row position in the current listing, so row 1 is session 2, the older session
    // of S1.
    EXPECT_EQ(library.open(1)->title(), "Session 2: KD0161 Quillaro (S1)");
    // When the session ends, the order falls back to newest first, and only five rows exist, so
    // row 5 is past the end and open throws std::out_of_range.
    sensor.session_ended(0);
    EXPECT_EQ(listed().front(), "5");
    EXPECT_THROW(library.open(5), std::out_of_range);
}

TEST_F(session_chart_history_test, without_a_journal_the_list_says_where_it_looked) {
    connected_sensor sensor;
    journal_history_library library(journal_path, sensor, [] { return display_unit::millimetres; });
    try {
        library.sessions();
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        // The error names the path that was looked at, which is the fixture's journal path.
        EXPECT_EQ(std::string(error.what()), "no journal at " + journal_path);
    }
}

}  // namespace
}  // namespace halvenmark
