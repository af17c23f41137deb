// Handlers whose behaviour is still to be built: each writes one diagnostic line.
#include <iostream>

#include "director.h"
#include "nlohmann/json.hpp"

namespace halvenmark {

namespace {
// Prints one line naming the handler, so a call to an action that does nothing shows on the
// console.
void not_yet(const char* what) {
    std::cout << "not yet built: " << what << std::endl;
}
}  // namespace

// Only sleeps 0.1 s per cycle: no link is made and nothing is read or routed.
void directorClass::keep_connection_going_and_route() { ctx.time.sleep(0.1); }
void directorClass::inform_ui_of_list_of_quillaros() { not_yet("inform_ui_of_list_of_quillaros"); }
// An empty list, so any device list sent to the UI shows no sensors.
std::vector<device_record> directorClass::build_device_list() const { return {}; }
void directorClass::flag() { not_yet("flag"); }
void directorClass::led() { not_yet("led"); }
void directorClass::tank_parameters_update(const queue_message&) { not_yet("tank_parameters_update"); }
// The volume is always zero.
number_value directorClass::calculate_volume_data() const { return int64_t{0}; }
// Loads nothing and prints nothing; the nickname store is left as it is.
void directorClass::load_sensor_nicknames() {}
void directorClass::assign_sensor_nickname(const std::string&, const std::string&) { not_yet("assign_sensor_nickname"); }
void directorClass::write_sensor_nicknames() { not_yet("write_sensor_nicknames"); }
// No sensor has a nickname, so callers fall back to their own defaults.
std::optional<std::string> directorClass::nickname_of(const std::string&) const { return std::nullopt; }
void directorClass::log_data() { not_yet("log_data"); }
void directorClass::log_serial_stream(double, const std::string&) { not_yet("log_serial_stream"); }
void directorClass::save_range_history(const tank_data&) { not_yet("save_range_history"); }
void directorClass::save_analog_envelope() { not_yet("save_analog_envelope"); }
void directorClass::clear_history() { not_yet("clear_history"); }
void directorClass::enable_ae() { not_yet("enable_ae"); }
void directorClass::disable_ae() { not_yet("disable_ae"); }
void directorClass::enable_debug() { not_yet("enable_debug"); }
void directorClass::disable_debug() { not_yet("disable_debug"); }
void directorClass::teach_sensor() { not_yet("teach_sensor"); }
void directorClass::reset_sensor() { not_yet("reset_sensor"); }
void directorClass::enable_temperature_compensation() { not_yet("enable_temperature_compensation"); }
void directorClass::disable_temperature_compensation() { not_yet("disable_temperature_compensation"); }
// Reports failure without checking or sending anything.
bool directorClass::configure_max_range(int64_t) { not_yet("configure_max_range"); return false; }
void directorClass::baud_rate() { not_yet("baud_rate"); }
void directorClass::update_frame_rate() { not_yet("update_frame_rate"); }
void directorClass::trigger_detection() { not_yet("trigger_detection"); }
void directorClass::start_wiper() { not_yet("start_wiper"); }
void directorClass::factory_reset() { not_yet("factory_reset"); }
void directorClass::wiper_cycle() { not_yet("wiper_cycle"); }
void directorClass::wiper_trips() { not_yet("wiper_trips"); }
void directorClass::on_button_click() { not_yet("on_button_click"); }
void directorClass::i2c_mode() { not_yet("i2c_mode"); }
// Writes nothing to the device.
void directorClass::save_settings() { not_yet("save_settings"); }

}  // namespace halvenmark
