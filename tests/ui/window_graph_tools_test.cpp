// The chart's tools in the window: the graph learns the display unit of its left axis (none in
// the envelope view), saves pictures through the window's dialogs, and a cleared lidar history
// keeps both legend entries.
#include <functional>

#include "window_fixture.h"

namespace halvenmark {
namespace {

TEST_F(window_test, graph_left_axis_unit_follows_the_display_unit_and_the_graph_mode) {
    EXPECT_EQ(window->range_graph_display->y_unit, "mm");
    const struct {
        const char* name;
        std::function<void()> act;
        const char* unit;
    } steps[] = {
        {"cm button", [&] { window->cm_button->widget->click(); }, "cm"},
        {"in button", [&] { window->in_button->widget->click(); }, "in"},
        {"envelope view",
         [&] {
             window->AE_checkbox->set_state(true);
             poll();
         },
         ""},
        {"mm button in the envelope view", [&] { window->mm_button->widget->click(); }, ""},
        {"back to the range history",
         [&] {
             window->AE_checkbox->set_state(false);
             poll();
         },
         "mm"},
        {"a new sensor's title", [&] { deliver(data_message("set_title_bar", std::string("KD0214"))); },
         "mm"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(window->range_graph_display->y_unit, step.unit);
    }
}

TEST_F(window_test, save_chart_as_asks_through_the_windows_dialogs) {
    ASSERT_TRUE(window->range_graph_display->save_action->isEnabled());
    window->range_graph_display->save_action->trigger();  // cancelled by the script
    const auto asked = ask.log();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, "save_file");
    EXPECT_EQ(asked[0].save_request.default_extension, ".png");
}

// "Clear History" with the lidar connected empties the brightness series with the settings
// unchanged; the legend still names both series.
TEST_F(window_test, clear_history_with_the_lidar_keeps_both_legend_entries) {
    UIElements::line_graph& graph = *window->range_graph_display;
    graph.ani->stop();
    deliver(queue_message("lidar_flag"));
    deliver(range_message(int64_t{1500}, 1500));
    deliver(data_message("add_strength_range", int64_t{456}));
    graph.update_plot();
    window->clear_history_button->widget->click();
    graph.update_plot();
    deliver(range_message(int64_t{1490}, 1490));
    graph.update_plot();
    EXPECT_TRUE(graph.legend_shown());
    EXPECT_EQ(graph.chart().legend_entries(), QStringList({"Range", "Brightness"}));
}

}  // namespace
}  // namespace halvenmark
