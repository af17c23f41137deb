// The director's messages: which handler each kind runs, and the handlers that only change
// what the window shows. Readings are in main_window_readings.cpp, the graph modes in
// main_window_graph_mode.cpp.
#include <exception>
#include <iostream>
#include <unordered_map>

#include "main_window.h"

namespace halvenmark {

namespace {

constexpr const char* supported_colour = "#559656";
constexpr const char* unsupported_colour = "#AAAAAA";

}  // namespace

// "led" and "trigger_data_frame" have nothing to show; like every kind not named here, they
// are taken off the queue and dropped.
main_window::message_handler main_window::handler_for(const std::string& cmd) {
    static const std::unordered_map<std::string, message_handler> handlers = {
        {"add_new_range", &main_window::on_add_new_range},
        {"add_strength_range", &main_window::on_add_strength_range},
        {"new_ae", &main_window::on_new_ae},
        {"new_debug_range", &main_window::on_new_debug_range},
        {"set_ae_range_offset", &main_window::on_set_ae_range_offset},
        {"lidar_flag", &main_window::on_lidar_flag},
        {"not_lidar", &main_window::on_not_lidar},
        {"set_title_bar", &main_window::on_set_title_bar},
        {"set_graph_mode", &main_window::on_set_graph_mode},
        {"set_commandable", &main_window::on_set_commandable},
        {"set_temp_comp_togglable", &main_window::on_set_temp_comp_togglable},
        {"add_log_msg", &main_window::on_add_log_msg},
        {"clear_log", &main_window::on_clear_log},
        {"set_baud_rate_entry", &main_window::on_set_baud_rate_entry},
        {"set_lidar_baud_rate_entry", &main_window::on_set_lidar_baud_rate_entry},
        {"frame_rate_change", &main_window::on_frame_rate_change},
        {"prompt_for_sensor_selection", &main_window::on_prompt_for_sensor_selection},
        {"list_of_quillaros", &main_window::on_list_of_quillaros},
    };
    const auto found = handlers.find(cmd);
    return found == handlers.end() ? nullptr : found->second;
}

// A message with a missing or mistyped field is dropped with a diagnostic; it must not end
// the UI thread.
void main_window::apply_message(const queue_message& message) {
    const message_handler handler = handler_for(message.cmd);
    if (handler == nullptr) return;
    try {
        (this->*handler)(message);
    } catch (const std::exception& error) {
        std::cout << "Unusable message " << message.cmd << ": " << error.what() << std::endl;
    }
}

void main_window::on_lidar_flag(const queue_message&) {
    range_graph_display->enable_second_dataset();
    state.lidar_flag = true;
    state.tank_flag = false;
}

void main_window::on_not_lidar(const queue_message&) {
    range_graph_display->disable_second_dataset();
    state.lidar_flag = false;
}

// Grey marks what the model lacks; the controls still work when clicked.
void main_window::on_set_commandable(const queue_message& message) {
    const bool commandable = message.get<bool>("data");
    const char* button_colour = commandable ? supported_colour : unsupported_colour;
    for (UIElements::button* b :
         {save_envelope_button, teach_button, reset_training_button, configure_max_range_button})
        b->set_color(button_colour);
    for (UIElements::checkbox* box : {AE_checkbox, range_history_checkbox})
        box->set_color(commandable ? "White" : unsupported_colour);
    if (commandable)
        teach_display->enable();
    else
        teach_display->disable();
    state.most_recent_commandable = commandable;
}

void main_window::on_set_temp_comp_togglable(const queue_message& message) {
    const char* colour = message.get<bool>("data") ? supported_colour : unsupported_colour;
    enable_temp_compensation_button->set_color(colour);
    disable_temp_compensation_button->set_color(colour);
}

// The pane shows only the latest message.
void main_window::on_add_log_msg(const queue_message& message) {
    command_display->clear();
    command_display->insert(message.text("data"));
}

void main_window::on_clear_log(const queue_message&) { command_display->clear(); }

void main_window::on_set_baud_rate_entry(const queue_message& message) {
    baud_rate_entry->set(message.text("data"));
}

void main_window::on_set_lidar_baud_rate_entry(const queue_message& message) {
    lidar_baud_rate_entry->set(message.text("data"));
    clear_history();
}

// The poll's group rules then decide whether the Trigger button stays.
void main_window::on_frame_rate_change(const queue_message& message) {
    lidar_frame_rate_entry->set(message.text("data"));
    trigger_detection_button->show();
}

void main_window::on_prompt_for_sensor_selection(const queue_message& message) {
    update_sensor_search_list(message.get<std::vector<device_record>>("data"));
    switch_to_sensor_search_frame();
}

void main_window::on_list_of_quillaros(const queue_message& message) {
    update_sensor_search_list(message.get<std::vector<device_record>>("data"));
}

}  // namespace halvenmark
