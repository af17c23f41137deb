// The axes as the operator reads them: tick labels on whole readings on the count axis and on
// the envelope's distance axis, and no more decimals on the left axis than its unit needs.
#include <gtest/gtest.h>

#include "line_graph_shown.h"

namespace halvenmark::UIElements {
namespace {

using testing::axis_side;
using testing::shown_graph;
using testing::tick_labels;

::testing::AssertionResult all_whole(const QStringList& labels) {
    if (labels.size() < 2)
        return ::testing::AssertionFailure() << "too few labels: " << labels.join(" ").toStdString();
    for (const QString& label : labels)
        if (label.contains('.')) return ::testing::AssertionFailure() << labels.join(" ").toStdString();
    return ::testing::AssertionSuccess() << labels.join(" ").toStdString();
}

TEST(line_graph_axes, count_axis_ticks_fall_on_whole_readings) {
    shown_graph shown;
    for (int count = 1; count <= 1000; ++count) shown.graph.add_point(1500 + count % 7, count);
    shown.frame();
    EXPECT_TRUE(all_whole(tick_labels(shown.graph, axis_side::bottom)));
    EXPECT_TRUE(all_whole(tick_labels(shown.graph, axis_side::left)));
}

TEST(line_graph_axes, envelope_distance_axis_ticks_fall_on_whole_millimetres) {
    shown_graph shown;
    std::vector<double> samples, distances;
    for (int i = 0; i < 400; ++i) {
        samples.push_back(100 + i % 50);
        distances.push_back(i * 8.576);
    }
    shown.graph.new_dataset(samples, distances);
    shown.frame();
    EXPECT_TRUE(all_whole(tick_labels(shown.graph, axis_side::bottom)));
}

TEST(line_graph_axes, brightness_axis_ticks_are_whole) {
    shown_graph shown;
    shown.graph.enable_second_dataset();
    for (int count = 1; count <= 30; ++count) {
        shown.graph.add_point(1500, count);
        shown.graph.add_point(400 + count, count, true);
    }
    shown.frame();
    EXPECT_TRUE(all_whole(tick_labels(shown.graph, axis_side::right)));
}

TEST(line_graph_axes, placeholder_range_shows_whole_millimetres) {
    shown_graph shown;
    shown.frame();
    EXPECT_TRUE(all_whole(tick_labels(shown.graph, axis_side::left)));
}

// A range that grows a hundredfold at once gets the labels of its own ticks, never a label per
// tick of the previous frame's finer interval: a frame drawn right after the step, as a saved
// picture, would draw them all.
TEST(line_graph_axes, a_range_that_grows_at_once_lays_out_labels_for_the_new_ticks_only) {
    shown_graph shown;
    line_graph& graph = shown.graph;
    graph.enable_second_dataset();
    graph.update_plot();
    for (int count = 1; count <= 1000; ++count) {
        graph.add_point(1500 + count % 300, count);
        graph.add_point(count % 2 ? 200 : 600, count, true);
    }
    graph.update_plot();
    const line_graph_chart& chart = graph.chart();
    const std::size_t labels = chart.x_axis().labels().size() + chart.left_axis().labels().size() +
                               chart.right_axis().labels().size();
    EXPECT_LT(labels, 40u);
}

}  // namespace
}  // namespace halvenmark::UIElements
