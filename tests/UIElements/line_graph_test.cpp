/*
 * Tests the line graph's frame step, mostly on graphs that are never shown. Most tests stop the
 * ani timer so that only explicit update_plot calls advance the chart. Each test feeds data
 * through add_point, new_dataset and the second-dataset switches, then reads what the chart was
 * given: point counts, axis ranges, legend entries, captions and drawn points. frame_step_table
 * runs each case on a fresh graph and compares a snapshot taken by after_frame. The last test
 * shows the graph in a window and checks which canvas regions a frame repaints.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <functional>

#include "element_line_graph.h"
#include "line_graph_shown.h"
#include "paint_regions.h"

namespace halvenmark::UIElements {
namespace {

using line_id = line_graph_chart::line_id;

// What one frame step shows.
struct shown {
    // Filled by after_frame from given_points for each line, legend_shown and right_axis_shown,
    // then compared field by field against each table case.
    std::size_t primary_points;
    std::size_t secondary_points;
    bool legend;
    bool right_axis;
};

// Runs one frame step and then reads the chart, so anything an action only queued, such as waiting
// secondary points, counts only if this step applies it.
shown after_frame(line_graph& graph) {
    graph.update_plot();
    const line_graph_chart& chart = graph.chart();
    return {chart.given_points(line_id::primary), chart.given_points(line_id::secondary),
            graph.legend_shown(), chart.right_axis_shown()};
}

// at(0) throws std::out_of_range when the line has no drawn points, and gtest reports that as a
// test failure rather than reading past the end.
chart_point first_point(const line_graph& graph, line_id line = line_id::primary) {
    return graph.chart().drawn_points(line).at(0);
}

// The legend lists both names whenever the second dataset is enabled, even while the brightness
// series holds no points.
const QStringList both_entries{"Range", "Brightness"};

TEST(line_graph, new_graph_shows_the_placeholder_point) {
    QWidget host;
    line_graph graph(&host);
    // Stopped before any frame, so the checks below read only what the constructor set.
    graph.ani->stop();
    const line_graph_chart& chart = graph.chart();
    ASSERT_EQ(chart.given_points(line_id::primary), 1u);
    EXPECT_EQ(first_point(graph), (chart_point{0, 0}));
    EXPECT_EQ(chart.left_axis().range(), (axis_range{0, 10}));
    EXPECT_EQ(chart.x_axis().range(), (axis_range{-1, 1}));
    EXPECT_FALSE(graph.legend_shown());
    // Read after stop, which leaves the interval as it was configured.
    EXPECT_EQ(graph.ani->interval(), 300);
}

TEST(line_graph, frame_step_table) {
    // Each case runs on a fresh graph: act, then one more frame through after_frame, then the
    // optional check. A null check is skipped.
    const struct {
        const char* name;
        std::function<void(line_graph&)> act;
        shown expected;
        std::function<void(line_graph&)> check;
    } cases[] = {
        {"first point clears the placeholder",
         [](line_graph& g) { g.add_point(5, 1); },
         {1, 0, false, false},
         [](line_graph& g) {
             // add_point takes the value first and the index second, so add_point(5, 1) is drawn
             // at x 1, y 5.
             EXPECT_EQ(first_point(g), (chart_point{1, 5}));
         }},
        {"1001 points keep the newest 1000",
         [](line_graph& g) {
             // Point i is (x i, y 2i). Keeping the newest 1000 drops i = 1, so the first point is
             // (2, 4), and the stored xdata is trimmed as well.
             for (int i = 1; i <= 1001; ++i) g.add_point(i * 2, i);
         },
         {1000, 0, false, false},
         [](line_graph& g) {
             EXPECT_EQ(first_point(g), (chart_point{2, 4}));
             EXPECT_EQ(g.series.xdata.size(), 1000u);
         }},
        {"unequal new_dataset shows no line",
         [](line_graph& g) {
             // Three values against two indexes are refused, so nothing is given to the chart, yet
             // the left axis still ends at 1.
             g.new_dataset({1, 2, 3}, {0, 1});
         },
         {0, 0, false, false},
         [](line_graph& g) { EXPECT_EQ(g.chart().left_axis().range().upper, 1); }},
        {"primary new_dataset empties the secondary series",
         [](line_graph& g) {
             g.enable_second_dataset();
             g.add_point(400, 1, true);
             g.update_plot();
             // The primary new_dataset empties the already merged secondary series. The legend
             // stays because the second dataset is still enabled, while the right axis hides with
             // no secondary points.
             g.new_dataset({10, 20}, {0, 1});
         },
         {2, 0, true, false},
         [](line_graph& g) { EXPECT_TRUE(g.series.xdata2.empty()); }},
        {"secondary new_dataset leaves the primary series",
         [](line_graph& g) {
             g.enable_second_dataset();
             g.add_point(7, 1);
             g.update_plot();
             // The third argument sends the pair to the secondary series. Values 300 and 500 give
             // a right axis of 200 to 600, 100 beyond each end, and the primary point stays.
             g.new_dataset({300, 500}, {1, 2}, true);
         },
         {1, 2, true, true},
         [](line_graph& g) {
             EXPECT_EQ(g.chart().right_axis().range(), (axis_range{200, 600}));
         }},
        {"enabled but empty secondary still gets both legend entries",
         [](line_graph& g) {
             g.clear_data();
             g.enable_second_dataset();
             // Only a range reading arrives, so the right axis stays hidden while the legend
             // already names both series.
             g.add_point(1500, 1);
         },
         {1, 0, true, false},
         [](line_graph& g) {
             EXPECT_FALSE(g.chart().right_axis_shown());
             EXPECT_EQ(g.chart().legend_entries(), both_entries);
         }},
        {"points added while disabled appear on enable",
         [](line_graph& g) {
             g.add_point(1500, 1);
             g.add_point(456, 1, true);
             g.update_plot();
             EXPECT_EQ(g.chart().given_points(line_id::secondary), 0u);
             EXPECT_EQ(g.series.new_data2.size(), 1u);
             // The point added while disabled waited in new_data2 without reaching the chart. On
             // enable it is drawn, and 456 gives a right axis ending at 556.
             g.enable_second_dataset();
         },
         {1, 1, true, true},
         [](line_graph& g) { EXPECT_EQ(g.chart().right_axis().range().upper, 556); }},
        {"clear_data drops the waiting secondary points",
         [](line_graph& g) {
             g.add_point(456, 1, true);
             // Clearing also drops points that are still waiting, so enabling afterwards has
             // nothing to show.
             g.clear_data();
             g.enable_second_dataset();
         },
         {0, 0, true, false},
         nullptr},
        {"disabling hides the secondary line and the legend",
         [](line_graph& g) {
             g.enable_second_dataset();
             g.add_point(456, 1, true);
             g.update_plot();
             // Disabling empties the secondary line and removes every legend entry, not only the
             // brightness one.
             g.disable_second_dataset();
         },
         {0, 0, false, false},
         [](line_graph& g) { EXPECT_TRUE(g.chart().legend_entries().isEmpty()); }},
        {"marker spans the primary y range at vertical_bar_x",
         [](line_graph& g) {
             g.new_dataset({100, 300, 200}, {0, 1, 2});
             // The marker is a vertical segment at this x, running from the bottom to the top of
             // the primary y range. Values 100 to 300 give a range of 80 to 320.
             g.vertical_bar_x = 1.5;
         },
         {3, 0, false, false},
         [](line_graph& g) {
             EXPECT_EQ(g.chart().drawn_points(line_id::marker),
                       (std::vector<chart_point>{{1.5, 80}, {1.5, 320}}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        line_graph graph(&host);
        // With the timer stopped, only the update_plot calls in the case and in after_frame run a
        // frame.
        graph.ani->stop();
        c.act(graph);
        const shown s = after_frame(graph);
        EXPECT_EQ(s.primary_points, c.expected.primary_points);
        EXPECT_EQ(s.secondary_points, c.expected.secondary_points);
        EXPECT_EQ(s.legend, c.expected.legend);
        EXPECT_EQ(s.right_axis, c.expected.right_axis);
        if (c.check) c.check(graph);
    }
}

// "Clear History" with the lidar connected, or the clear on a new title: the brightness series
// empties while the settings stay the same; the legend still names both series.
TEST(line_graph, legend_keeps_brightness_when_the_secondary_series_empties) {
    const struct {
        const char* name;
        std::function<void(line_graph&)> after_clear;
    } cases[] = {
        {"clear alone", [](line_graph&) {}},
        {"clear, then a range reading", [](line_graph& g) { g.add_point(1490, 1); }},
        {"clear, then a frame, then a range reading",
         [](line_graph& g) {
             g.update_plot();
             g.add_point(1490, 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget host;
        line_graph graph(&host);
        graph.ani->stop();
        // Both series hold points and a frame has shown them before the clear, so the legend and
        // the right axis start visible.
        graph.enable_second_dataset();
        graph.add_point(1500, 1);
        graph.add_point(456, 1, true);
        graph.update_plot();
        graph.clear_data();
        c.after_clear(graph);
        // One frame after the clear and the optional follow-up, whichever path led here.
        graph.update_plot();
        EXPECT_TRUE(graph.legend_shown());
        EXPECT_EQ(graph.chart().legend_entries(), both_entries);
        EXPECT_FALSE(graph.chart().right_axis_shown());
    }
}

TEST(line_graph, keeps_its_own_copy_of_a_new_dataset) {
    QWidget host;
    line_graph graph(&host);
    std::vector<double> y{1, 2}, x{0, 1};
    // After this call the caller's vectors are changed. The chart still shows two points starting
    // at (0, 1), so the graph copied them when the call was made.
    graph.new_dataset(y, x);
    y.push_back(3);
    x[0] = 50;
    graph.update_plot();
    EXPECT_EQ(graph.chart().given_points(line_id::primary), 2u);
    EXPECT_EQ(first_point(graph), (chart_point{0, 1}));
}

TEST(line_graph, captions_follow_the_caller_at_the_next_frame) {
    QWidget host;
    line_graph graph(&host);
    const line_graph_chart& chart = graph.chart();
    graph.x_axis_text = "Number of Range Readings";
    // The caption text is applied only by a frame step, so the chart still shows the default
    // caption here.
    EXPECT_EQ(chart.caption(chart_axis::side::bottom), "X Axis");
    graph.update_plot();
    EXPECT_EQ(chart.caption(chart_axis::side::bottom), "Number of Range Readings");
    EXPECT_EQ(chart.caption(chart_axis::side::left), "Range");
    EXPECT_EQ(chart.caption(chart_axis::side::right), "Brightness");
    EXPECT_EQ(chart.caption_font().pointSize(), 13);
}

TEST(line_graph, idle_frames_draw_nothing) {
    QWidget host;
    line_graph graph(&host);
    graph.ani->stop();
    graph.add_point(10, 1);
    graph.update_plot();
    // Baseline taken after the frame that drew the first point, so only the frames below are
    // counted.
    const int drawn = graph.frames_drawn();
    graph.vertical_bar_x = -10;  // the value it already has
    graph.update_plot();
    graph.update_plot();
    // Neither an unchanged marker nor an idle frame counts as drawn.
    EXPECT_EQ(graph.frames_drawn(), drawn);
    graph.add_point(11, 2);
    graph.update_plot();
    EXPECT_EQ(graph.frames_drawn(), drawn + 1);
    graph.vertical_bar_x = 3;
    graph.update_plot();
    EXPECT_EQ(graph.frames_drawn(), drawn + 2);
    graph.enable_second_dataset();
    // Enabling the second dataset counts as a change even with no secondary points, since the
    // legend appears.
    graph.update_plot();
    EXPECT_EQ(graph.frames_drawn(), drawn + 3);
}

// On the screen a frame repaints only what it changed: a frame with nothing new repaints
// nothing, a marker that moves repaints the plot and not the axes, labels and captions.
TEST(line_graph, the_screen_repaints_only_what_a_frame_changed) {
    testing::shown_graph shown;
    line_graph& graph = shown.graph;
    // Values 1500 to 1506, cycling by index, give a stable left axis for the checks below.
    for (int i = 1; i <= 100; ++i) graph.add_point(1500 + i % 7, i);
    shown.frame();
    testing::paint_regions regions(graph.canvas);
    // This frame has nothing new, so it must paint nothing on the canvas.
    shown.frame();
    EXPECT_TRUE(regions.painted.isEmpty()) << "nothing new";

    graph.vertical_bar_x = 50;
    shown.frame();
    // The plot area rounded outward to whole pixels and widened by one pixel on each side. Any
    // painting outside it after the marker moves fails the check.
    const QRect plot = graph.chart().plot_area().toAlignedRect().adjusted(-1, -1, 1, 1);
    EXPECT_FALSE(regions.painted.isEmpty());
    EXPECT_TRUE(regions.painted.subtracted(plot).isEmpty()) << "beyond the plot";
}

}  // namespace
}  // namespace halvenmark::UIElements
