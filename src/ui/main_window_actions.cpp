// The operator's actions that post without reading an entry: the command buttons, the
// history, the display unit, tank mode and the maximum-range prompt. None waits for the
// director; its answer arrives later as messages.
#include <iostream>

#include "main_window.h"

namespace halvenmark {

void main_window::teach_sensor() { post(queue_message("teach_sensor")); }
void main_window::reset_sensor() { post(queue_message("reset_sensor")); }
void main_window::enable_temperature_compensation() {
    post(queue_message("enable_temperature_compensation"));
}
void main_window::disable_temperature_compensation() {
    post(queue_message("disable_temperature_compensation"));
}
void main_window::save_analog_envelope() { post(queue_message("save_envelope")); }
void main_window::trigger_detection() { post(queue_message("trigger")); }
void main_window::I2C_mode() { post(queue_message("I2C_mode")); }
void main_window::start_wiper() { post(queue_message("start_wiper")); }
void main_window::factory_reset() { post(queue_message("factory_reset")); }

void main_window::select_a_new_sensor() {
    std::cout << "Select a new sensor" << std::endl;
    post(queue_message("select_a_new_sensor"));
}

void main_window::clear_history() {
    state.range_history.clear();
    state.strength_history.clear();
    state.range_start_time = now();
    range_graph_display->clear_data();
    post(queue_message("clear_history"));
}

// The entries go as typed; the director writes them into the file's header.
void main_window::save_range_history() {
    post(queue_message("save_history")
             .with("tank_data", tank_data{.height = tank_height_entry->get(),
                                          .width = tank_width_entry->get(),
                                          .length = tank_length_entry->get(),
                                          .max_fill = range_offset_entry->get(),
                                          .start_time = state.range_start_time,
                                          .end_time = now()}));
}

void main_window::inch() { change_unit(display_unit::inches); }
void main_window::cm() { change_unit(display_unit::centimetres); }
void main_window::mm() { change_unit(display_unit::millimetres); }

// The unit message goes before the clear, so the director records the new unit first.
void main_window::change_unit(display_unit unit) {
    static const struct {
        display_unit unit;
        const char* cmd;
        const char* name;
    } units[] = {
        {display_unit::inches, "change unit to inches", "inches"},
        {display_unit::centimetres, "change unit to cm", "centimeters"},
        {display_unit::millimetres, "change unit to mm", "millimeters"},
    };
    for (const auto& u : units)
        if (u.unit == unit) post(queue_message(u.cmd).with("data", std::string(u.name)));
    clear_history();
    state.set_unit(unit);
    show_graph_unit();
}

// Tank mode and the lidar exclude each other; the controls follow at the next poll.
void main_window::tank_mode() {
    post(queue_message("tank_mode"));
    clear_history();
    state.tank_flag = !state.tank_flag;
    if (state.tank_flag) state.lidar_flag = false;
}

void main_window::configure_max_range() {
    const std::optional<int64_t> value = ctx_.ask.ask_integer(
        "Configure Max Range",
        "Please enter the desired maximum range in millimeters\n(Note: This will be rounded to the nearest "
        "integer in the native units of the sensor.)");
    if (!value) {
        std::cout << "Bad Input!" << std::endl;
        return;
    }
    std::cout << "New Max Range:  " << *value << std::endl;
    post(queue_message("configure_max_range").with("value", *value));
}

}  // namespace halvenmark
