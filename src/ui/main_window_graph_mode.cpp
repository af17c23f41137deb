// The graph's two modes: the range history, and the sensor's analog envelope.
#include "main_window.h"

namespace halvenmark {

namespace {

constexpr const char* readings_caption = "Number of Range Readings";
constexpr const char* envelope_caption = "Range (Millimeters)";

std::vector<double> counting_from_zero(std::size_t count) {
    std::vector<double> x(count);
    for (std::size_t i = 0; i < count; ++i) x[i] = static_cast<double>(i);
    return x;
}

}  // namespace

void main_window::show_range_history_graph() {
    state.graph_display_mode = range_history_mode;
    range_graph_display->x_axis_text = readings_caption;
    AE_checkbox->set_state(false);
    range_history_checkbox->set_state(true);
    show_graph_unit();
    redraw_range_history();
}

// Readings go on being recorded, but the graph keeps its series until the next envelope.
void main_window::show_envelope_graph() {
    state.graph_display_mode = analog_envelope_mode;
    range_graph_display->x_axis_text = envelope_caption;
    AE_checkbox->set_state(true);
    range_history_checkbox->set_state(false);
    show_graph_unit();
}

// The graph gets copies: later readings reach it only through add_point.
void main_window::redraw_range_history() {
    range_graph_display->new_dataset(state.range_history, counting_from_zero(state.range_history.size()));
    const std::vector<double> strengths(state.strength_history.begin(), state.strength_history.end());
    range_graph_display->new_dataset(strengths, counting_from_zero(strengths.size()), true);
}

// The unit of the graph's left axis, for its ticks and statistics: the display unit while it
// shows readings; the envelope's samples have none.
void main_window::show_graph_unit() {
    range_graph_display->y_unit =
        state.graph_display_mode == range_history_mode ? unit_symbol(state.unit()) : "";
}

void main_window::on_set_graph_mode(const queue_message& message) {
    clear_history();
    // The histories are empty now, so the redraw of the range-history view is the clear itself.
    if (message.get<std::string>("data") == "range")
        show_range_history_graph();
    else
        show_envelope_graph();
}

void main_window::on_set_title_bar(const queue_message& message) {
    clear_history();
    setWindowTitle(QString::fromStdString(message.get<std::string>("data") + title_note_));
    if (state.most_recent_commandable && !replaying_) post(queue_message("disable_ae"));
    show_range_history_graph();
}

}  // namespace halvenmark
