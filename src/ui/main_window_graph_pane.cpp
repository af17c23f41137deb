// The graph pane: the range graph and, in tank mode, the level bar beside it. The graph saves
// pictures through the window's dialogs.
#include "main_window.h"
#include "window_layout.h"

namespace halvenmark {

using namespace UIElements;

void main_window::build_graph_pane() {
    range_graph_display =
        new line_graph(graph_frame, {.row = 0, .column = 0, .rowspan = 5, .sticky = "NSEW", .padx = {0, 50}});
    range_graph_display->x_axis_text = "Number of Range Readings";
    range_graph_display->use_dialogs(ctx_.ask);
    show_graph_unit();
    range_indicator =
        new vertical_level_indicator(graph_frame, {.width = 155, .row = 0, .column = 1, .color = "#559656"});
    window_layout::name_for_access(range_graph_display->widget, "Range Graph");
    window_layout::name_for_access(range_indicator->widget, "Level Indicator");
    tank_group.push_back(range_indicator);
}

}  // namespace halvenmark
