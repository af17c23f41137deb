// The chart tools' rules as plain numbers: tick steps and labels, zooming and panning,
// statistics and the copied readings.
#include <gtest/gtest.h>

#include "line_graph_axis.h"
#include "line_graph_csv.h"
#include "line_graph_readings.h"
#include "line_graph_statistics.h"
#include "line_graph_ticks.h"
#include "line_graph_view.h"

namespace halvenmark::UIElements {
namespace {

// Tolerance of 1e-9 because zoom and pan results come from products of factors such as 0.8 and
// 1.25.
void expect_range(const axis_range& actual, const axis_range& expected, const char* name) {
    EXPECT_NEAR(actual.lower, expected.lower, 1e-9) << name;
    EXPECT_NEAR(actual.upper, expected.upper, 1e-9) << name;
}

TEST(line_graph_ticks, round_intervals_within_the_decimals_of_the_unit) {
    // The interval is a round step that gives at most max_intervals intervals and at most
    // max_decimals decimals. For example, 80 to 320 with 8 gives 50, since 240 / 25 is 9.6
    // intervals and 240 / 50 is 4.8.
    const struct {
        const char* name;
        axis_range range;
        int max_intervals, max_decimals;
        axis_ticks expected;
    } cases[] = {
        {"1000 readings", {-8.99, 1009.99}, 10, 0, {200, 0}},
        {"50 readings", {0, 51}, 10, 0, {10, 0}},
        {"single reading", {6, 8}, 10, 0, {1, 0}},
        {"empty series", {0, 1}, 10, 0, {1, 0}},
        {"placeholder in mm", {0, 10}, 8, 0, {2, 0}},
        {"all 500 mm", {490, 510}, 8, 0, {5, 0}},
        {"100 to 300 mm", {80, 320}, 8, 0, {50, 0}},
        {"envelope in mm", {-34.3, 3456}, 10, 0, {500, 0}},
        {"zoomed in mm stays whole", {1500, 1500.5}, 8, 0, {1, 0}},
        {"zoomed in cm", {150, 151}, 8, 2, {0.2, 1}},
        {"zoomed in inches", {59, 59.1}, 8, 2, {0.02, 2}},
        {"zoomed past two decimals", {59, 59.01}, 8, 2, {0.01, 2}},
        {"exactly 5 per interval", {0, 40}, 8, 0, {5, 0}},
        {"brightness", {0, 600}, 8, 0, {100, 0}},
        {"no span", {5, 5}, 8, 2, {0.01, 2}},
    };
    for (const auto& c : cases) {
        // A range too narrow for the allowed decimals falls back to the smallest permitted step.
        // For example, 1500 to 1500.5 with 0 decimals gives a step of 1.
        const axis_ticks ticks = ticks_for(c.range, c.max_intervals, c.max_decimals);
        EXPECT_DOUBLE_EQ(ticks.interval, c.expected.interval) << c.name;
        EXPECT_EQ(ticks.decimals, c.expected.decimals) << c.name;
    }
}

TEST(line_graph_ticks, values_and_labels_across_a_range) {
    const struct {
        const char* name;
        axis_range range;
        axis_ticks ticks;
        std::vector<std::string> labels;
    } cases[] = {
        {"1000 readings", {-8.99, 1009.99}, {200, 0}, {"0", "200", "400", "600", "800", "1000"}},
        {"placeholder, both ends on ticks", {0, 10}, {2, 0}, {"0", "2", "4", "6", "8", "10"}},
        {"around zero, no minus zero", {-0.5, 0.5}, {0.2, 1}, {"-0.4", "-0.2", "0.0", "0.2", "0.4"}},
        {"tenths added up would drift",
         {0.25, 1.05},
         {0.1, 1},
         {"0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"}},
        {"hundredths of inches", {59.005, 59.07}, {0.02, 2}, {"59.02", "59.04", "59.06"}},
        {"no tick inside", {0.2, 0.8}, {1, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> values{99};  // replaced, not appended to
        tick_values(c.range, c.ticks, values);
        std::vector<std::string> labels;
        // Labels use the tick decimals, so "0.0" appears where a sum of steps could have printed
        // "-0.0" or 0.30000000000000004.
        for (double v : values) labels.push_back(tick_label(v, c.ticks.decimals));
        EXPECT_EQ(labels, c.labels);
    }
}

// The chart's captions in its bold 13 points: cut to their room with "...".
TEST(line_graph_texts, a_text_cut_to_its_room) {
    // Bold 13 points, the same font the caption test expects the chart to use.
    QFont bold;
    bold.setPointSize(13);
    bold.setBold(true);
    const QFontMetricsF metrics(bold);
    const double range = text_box(metrics, "Range").width();
    EXPECT_EQ(fitted_text(metrics, "Range", range), "Range");
    EXPECT_EQ(fitted_text(metrics, "Range", text_box(metrics, "Ran...").width()), "Ran...");
    // The exact width of "Ran..." keeps three letters. A hundredth of a pixel less drops one, and
    // 5 pixels leave only the ellipsis.
    EXPECT_EQ(fitted_text(metrics, "Range", text_box(metrics, "Ran...").width() - 0.01), "Ra...");
    EXPECT_EQ(fitted_text(metrics, "Range", 5), "...");
}

TEST(line_graph_ticks, decimals_by_display_unit) {
    EXPECT_EQ(unit_decimals("mm"), 0);
    EXPECT_EQ(unit_decimals(""), 0);
    EXPECT_EQ(unit_decimals("cm"), 2);
    EXPECT_EQ(unit_decimals("in"), 2);
}

TEST(line_graph_view, zoom_pan_and_pixels) {
    const axis_pixels across{100, 500, false};  // x: pixels 100 to 600
    const axis_pixels upward{50, 400, true};    // y: pixels 50 (top) to 450 (bottom)
    // Worked: zooming 0 to 100 by 0.5 around 20 gives 20 − 0.5·20 = 10 and 20 + 0.5·80 = 60. A 50
    // px drag on 500 px over a span of 100 shifts the view by 10.
    const struct {
        const char* name;
        axis_range actual, expected;
    } cases[] = {
        {"zoom in around the middle", zoomed({0, 100}, 50, 0.8), {10, 90}},
        {"zoom in keeps the point at its place", zoomed({0, 100}, 20, 0.5), {10, 60}},
        {"zoom out", zoomed({10, 90}, 50, 1 / 0.8), {0, 100}},
        {"zoom stops at a span of 0.01", zoomed({0, 0.02}, 0, 0.1), {0, 0.01}},
        {"pan", panned({0, 100}, 25), {25, 125}},
        {"drag right shows earlier readings", dragged({0, 100}, across, 50), {-10, 90}},
        {"drag down shows higher values", dragged({0, 100}, upward, 40), {10, 110}},
        {"rubber band sides in either order", between(30, 10), {10, 30}},
        {"rubber band at least 0.01", between(5, 5.002), {4.996, 5.006}},
    };
    for (const auto& c : cases) expect_range(c.actual, c.expected, c.name);

    EXPECT_DOUBLE_EQ(value_at_pixel({0, 100}, across, 100), 0);
    EXPECT_DOUBLE_EQ(value_at_pixel({0, 100}, across, 350), 50);
    // On an upward axis the top pixel, 50, maps to the upper value and the bottom pixel, 450, maps
    // to the lower value.
    EXPECT_DOUBLE_EQ(value_at_pixel({0, 100}, upward, 50), 100);
    EXPECT_DOUBLE_EQ(value_at_pixel({0, 100}, upward, 450), 0);

    EXPECT_DOUBLE_EQ(wheel_zoom_factor(120), 0.8);
    EXPECT_DOUBLE_EQ(wheel_zoom_factor(-120), 1.25);
    // One 120-unit wheel notch is a factor of 0.8. Two notches multiply to 0.64, and reversing one
    // gives 1 / 0.8 = 1.25.
    EXPECT_DOUBLE_EQ(wheel_zoom_factor(240), 0.64);
}

TEST(line_graph_statistics, known_series) {
    const struct {
        const char* name;
        std::vector<double> values;
        reading_statistics expected;
    } cases[] = {
        {"textbook series", {2, 4, 4, 4, 5, 5, 7, 9}, {8, 2, 9, 5, 2}},
        {"one reading", {1500}, {1, 1500, 1500, 1500, 0}},
        {"nothing in view", {}, {0, 0, 0, 0, 0}},
        {"small spread on a large mean", {1e9 + 1, 1e9 + 3}, {2, 1e9 + 1, 1e9 + 3, 1e9 + 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const reading_statistics s = statistics_of(c.values);
        EXPECT_EQ(s.count, c.expected.count);
        EXPECT_DOUBLE_EQ(s.minimum, c.expected.minimum);
        EXPECT_DOUBLE_EQ(s.maximum, c.expected.maximum);
        EXPECT_DOUBLE_EQ(s.mean, c.expected.mean);
        EXPECT_DOUBLE_EQ(s.standard_deviation, c.expected.standard_deviation);
    }
}

TEST(line_graph_statistics, table_aligns_a_column_per_series) {
    // Range mean 1502 with deviations −12, −2 and 14 gives √(344 / 3) ≈ 10.71. An empty series
    // prints "-" for every figure but its count.
    const std::string table = statistics_table(
        {{"Range (mm)", statistics_of({1490, 1500, 1516})}, {"Brightness", statistics_of({})}});
    EXPECT_EQ(table,
              "         Range (mm)  Brightness\n"
              "Count             3           0\n"
              "Min            1490           -\n"
              "Max            1516           -\n"
              "Mean        1502.00           -\n"
              "Std Dev       10.71           -");
}

TEST(line_graph_readings, only_points_within_the_x_view) {
    // Both ends of the view are inclusive, so x = 3 is kept. Readings print without trailing
    // zeros.
    EXPECT_EQ(values_in_view({1, 2, 3, 4}, {10, 20, 30, 40}, {1.5, 3}), (std::vector<double>{20, 30}));
    EXPECT_EQ(reading_text(1500), "1500");
    EXPECT_EQ(reading_text(-3), "-3");
    EXPECT_EQ(reading_text(8.576), "8.576");
}

TEST(line_graph_csv, readings_in_view_by_index) {
    line_graph_data series;
    series.new_dataset({1500, 1510, 1520, 1530}, {1, 2, 3, 4});
    series.display_second_dataset = true;
    series.add_point(400, 2, true);
    series.add_point(410, 3, true);
    series.add_point(420, 5, true);
    // Moves the waiting brightness points into the series, as a frame would, before the export.
    series.merge_waiting();
    // Rows follow the union of both series' indexes within the view, including 5. A missing
    // reading leaves its cell empty.
    EXPECT_EQ(readings_csv(series, {1.5, 5}),
              "index,value,brightness\n"
              "2,1510,400\n"
              "3,1520,410\n"
              "4,1530,\n"
              "5,,420\n");
    series.display_second_dataset = false;
    // With the second dataset hidden the brightness column goes away entirely.
    EXPECT_EQ(readings_csv(series, {0, 2}), "index,value\n1,1500\n2,1510\n");
}

}  // namespace
}  // namespace halvenmark::UIElements
