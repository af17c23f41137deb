// The poll: the window's periodic work, at most one director message, and the control groups.
#include <iostream>

#include "main_window.h"
#include "widget_updates.h"

namespace halvenmark {

namespace {
constexpr int poll_interval_ms = 5;
}

void main_window::start_polling() { poll_timer_.start(poll_interval_ms); }

std::optional<queue_message> main_window::read_from_queue() { return ctx_.incoming_queue.try_pop(); }

void main_window::post(queue_message message) { ctx_.outgoing_queue.push(std::move(message)); }

void main_window::handle_commands() {
    refresh_search_list();
    reveal_sensor_settings();
    prefill_nickname();
    step_search_dots();
    update_level_indicator();
    follow_graph_mode_checkboxes();
    follow_tank_shape_checkboxes();
    update_tank_volume();
    if (auto message = read_from_queue()) {
        apply_message(*message);
        update_offset();
        update_indicator_colour();
    }
    show_control_groups();
    remember_checkbox_states();
    poll_timer_.start(poll_interval_ms);
}

// The two graph-mode boxes act as a pair; the envelope box is looked at first.
void main_window::follow_graph_mode_checkboxes() {
    const bool envelope = AE_checkbox->get_value();
    const bool history = range_history_checkbox->get_value();
    bool to_envelope;
    if (envelope != state.AE_checkbox_last_state)
        to_envelope = envelope;
    else if (history != state.range_history_checkbox_last_state)
        to_envelope = !history;
    else
        return;
    if (to_envelope) {
        show_envelope_graph();
        post(queue_message("enable_debug"));
        post(queue_message("enable_ae"));
    } else {
        show_range_history_graph();
        post(queue_message("disable_ae"));
        post(queue_message("disable_debug"));
    }
}

// Exactly one shape stays ticked; only the rectangle has a length to edit.
void main_window::follow_tank_shape_checkboxes() {
    const bool cylinder = cyclinder_checkbox->get_value();
    const bool rectangle = rectangular_checkbox->get_value();
    bool rectangular;
    if (cylinder != state.cyclinder_checkbox_last_state)
        rectangular = !cylinder;
    else if (rectangle != state.rectangular_checkbox_last_state)
        rectangular = rectangle;
    else
        return;
    cyclinder_checkbox->set_state(!rectangular);
    rectangular_checkbox->set_state(rectangular);
    if (rectangular)
        tank_length_entry->enable();
    else
        tank_length_entry->disable();
}

void main_window::show_control_groups() {
    widget_updates::set_shown(ultrasonic_group, !state.lidar_flag);
    widget_updates::set_shown(lidar_group, state.lidar_flag);
    widget_updates::set_shown(tank_group, state.tank_flag);
    if (state.tank_flag) widget_updates::set_shown(trigger_detection_button, false);
}

void main_window::remember_checkbox_states() {
    state.range_history_checkbox_last_state = range_history_checkbox->get_value();
    state.AE_checkbox_last_state = AE_checkbox->get_value();
    state.cyclinder_checkbox_last_state = cyclinder_checkbox->get_value();
    state.rectangular_checkbox_last_state = rectangular_checkbox->get_value();
}

}  // namespace halvenmark
