// The operator actions of the main window and the search screen. Each one is still to be
// built; until then a click says so on standard output.
#include <iostream>

#include "main_window.h"

namespace halvenmark {

namespace {

void not_built_yet(const char* action) { std::cout << action << ": not built yet" << std::endl; }

}  // namespace

void main_window::select_a_new_sensor() { not_built_yet("select_a_new_sensor"); }
void main_window::basic_mode_toggle() { not_built_yet("basic_mode_toggle"); }
void main_window::clear_history() { not_built_yet("clear_history"); }
void main_window::save_range_history() { not_built_yet("save_range_history"); }
void main_window::save_analog_envelope() { not_built_yet("save_analog_envelope"); }
void main_window::teach_sensor() { not_built_yet("teach_sensor"); }
void main_window::reset_sensor() { not_built_yet("reset_sensor"); }
void main_window::configure_max_range() { not_built_yet("configure_max_range"); }
void main_window::enable_temperature_compensation() { not_built_yet("enable_temperature_compensation"); }
void main_window::disable_temperature_compensation() { not_built_yet("disable_temperature_compensation"); }
void main_window::inch() { not_built_yet("inch"); }
void main_window::mm() { not_built_yet("mm"); }
void main_window::cm() { not_built_yet("cm"); }
void main_window::tank_mode() { not_built_yet("tank_mode"); }
void main_window::update_baud_rate() { not_built_yet("update_baud_rate"); }
void main_window::update_lidar_baud_rate() { not_built_yet("update_lidar_baud_rate"); }
void main_window::update_lidar_frame_rate() { not_built_yet("update_lidar_frame_rate"); }
void main_window::update_wiper_cycle_rate() { not_built_yet("update_wiper_cycle_rate"); }
void main_window::update_wiper_trips() { not_built_yet("update_wiper_trips"); }
void main_window::start_wiper() { not_built_yet("start_wiper"); }
void main_window::factory_reset() { not_built_yet("factory_reset"); }
void main_window::trigger_detection() { not_built_yet("trigger_detection"); }
void main_window::I2C_mode() { not_built_yet("I2C_mode"); }
void main_window::sensor_select() { not_built_yet("sensor_select"); }
void main_window::assign_sensor_nickname() { not_built_yet("assign_sensor_nickname"); }

}  // namespace halvenmark
