// The poll: the window's periodic work, at most one director message, and the control groups.
// It runs every 5 ms while there is work and otherwise sleeps until a periodic duty falls
// due, the director posts or the operator acts.
#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <cmath>
#include <iostream>

#include "main_window.h"
#include "poll_timing.h"
#include "widget_updates.h"

namespace halvenmark {

void main_window::start_polling() {
    polling_ = true;
    // Runs on the director's thread: it only posts the wake-up to this thread.
    ctx_.incoming_queue.set_waker([this] {
        QMetaObject::invokeMethod(
            this, [this] { wake_poll(); }, Qt::QueuedConnection);
    });
    wake_on_operator_input();
    poll_timer_.start(poll_timing::pace_ms);
}

void main_window::stop_polling() {
    polling_ = false;
    ctx_.incoming_queue.set_waker(nullptr);
    poll_timer_.stop();
}

// Whatever the operator does that a poll looks at reaches the poll through one of these
// signals, whether it came from the mouse, the keyboard or assistive technology.
void main_window::wake_on_operator_input() {
    const auto wake = [this] { wake_poll(); };
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        connect(button, &QAbstractButton::clicked, this, wake);
        connect(button, &QAbstractButton::toggled, this, wake);
    }
    for (QLineEdit* entry : findChildren<QLineEdit*>()) connect(entry, &QLineEdit::textChanged, this, wake);
    for (QListWidget* list : findChildren<QListWidget*>())
        connect(list, &QListWidget::itemSelectionChanged, this, wake);
}

void main_window::wake_poll() {
    if (!polling_) return;
    // Never sooner than 5 ms after the previous poll, so a burst of messages keeps its pace.
    const double since_ms =
        since_last_poll_.isValid() ? since_last_poll_.nsecsElapsed() / 1e6 : poll_timing::pace_ms;
    const int delay = static_cast<int>(std::ceil(std::max(0.0, poll_timing::pace_ms - since_ms)));
    if (poll_timer_.isActive() && poll_timer_.remainingTime() <= delay) return;
    poll_timer_.start(delay);
}

void main_window::arm_next_poll(bool applied_a_message) {
    since_last_poll_.start();
    // After a message the next poll finishes its work (the level bar moves one poll later).
    if (applied_a_message || !ctx_.incoming_queue.wake_on_next_push()) {
        poll_timer_.start(poll_timing::pace_ms);
        return;
    }
    poll_timer_.start(poll_timing::delay_ms(next_periodic_duty() - steady()));
}

double main_window::next_periodic_duty() const {
    double due = std::min(search.sensor_search_dots_timer + poll_timing::dots_interval,
                          state.last_parameters_update + poll_timing::parameters_update_interval);
    if (search.is_search_frame_visible)
        due = std::min(due, search.request_new_list_timer + poll_timing::list_refresh_interval);
    return due;
}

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
    const std::optional<queue_message> message = read_from_queue();
    if (message) {
        apply_message(*message);
        update_offset();
        update_indicator_colour();
    }
    show_control_groups();
    remember_checkbox_states();
    if (polling_) arm_next_poll(message.has_value());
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
