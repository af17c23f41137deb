/*
 * Turns each message taken off the director's queue into one director action, matching on the
 * command string alone. Most commands call a handler directly. Several first copy a value from the
 * message into the sensor link, when one exists, and then call the handler that sends it. The
 * sensor_selection_result and select_a_new_sensor branches drive the connection cycle: the first
 * ends the wait for the operator, the second drops the link so that the next cycle builds a new
 * one.
 */
#include <iostream>

#include "director.h"
#include "entry_reading.h"

namespace halvenmark {

namespace {

// Stores the unit text and the three flags as given, then records the unit; each caller here
// passes exactly one true flag.
void select_unit(directorClass& d, const queue_message& message, bool mm, bool cm, bool in) {
    d.range_unit = message.get<std::string>("data");
    d.mm_flag = mm;
    d.cm_flag = cm;
    d.in_flag = in;
    d.record_unit();
}

}  // namespace

void directorClass::dispatch(const queue_message& message) {
    const std::string& cmd = message.cmd;
    // A tank_mode message resets history the same way as an explicit clear.
    if (cmd == "clear_history" || cmd == "tank_mode") {
        clear_history();
    } else if (cmd == "enable_ae") {
        enable_ae();
    } else if (cmd == "disable_ae") {
        disable_ae();
    } else if (cmd == "enable_debug") {
        enable_debug();
    } else if (cmd == "disable_debug") {
        disable_debug();
    } else if (cmd == "teach_sensor") {
        teach_sensor();
    } else if (cmd == "reset_sensor") {
        reset_sensor();
    } else if (cmd == "enable_temperature_compensation") {
        enable_temperature_compensation();
    } else if (cmd == "disable_temperature_compensation") {
        disable_temperature_compensation();
    } else if (cmd == "sensor_selection_result") {
        const std::string& row = message.get<std::string>("data");
        // The row's leading token, up to its first space, is the device index: a row "2 abc" gives
        // 2. A token that is not a whole number leaves index empty, so no connection is tried.
        auto index = read_whole_number(row.substr(0, row.find(' ')));
        bool result = index && sensor_link && sensor_link->attempt_connection(static_cast<int>(*index));
        std::cout << "Connection result: " << (result ? "True" : "False") << std::endl;
        // Cleared whatever the result, so the next cycle either reads or prompts again.
        awaiting_response = false;
    } else if (cmd == "save_history") {
        save_range_history(message.get<tank_data>("tank_data"));
    } else if (cmd == "save_envelope") {
        save_analog_envelope();
    } else if (cmd == "configure_max_range") {
        configure_max_range(message.get<int64_t>("value"));
    } else if (cmd == "manual_lidar_baud_rate") {
        // Only for a lidar: the new rate goes to the device through baud_rate, then history is
        // cleared and the link reconnects.
        if (part_number == lidar_part_number && sensor_link) {
            sensor_link->lidar_baud_rate = static_cast<uint32_t>(message.get<int64_t>("data"));
            baud_rate();
            clear_history();
            sensor_link->reconnect();
        }
    } else if (cmd == "manual_baud_rate") {
        // The rate is stored even when no link exists; it is the value send_baud_rate_entries
        // posts to the UI.
        most_recent_baud_rate = message.get<int64_t>("data");
        if (sensor_link) {
            sensor_link->baud_rate = static_cast<uint32_t>(most_recent_baud_rate);
            sensor_link->reconnect();
        }
    } else if (cmd == "lidar_frame_rate") {
        if (sensor_link) sensor_link->frame_rate = message.get<int64_t>("data");
        // Called even without a link; it returns at once unless a lidar is connected.
        update_frame_rate();
    } else if (cmd == "trigger") {
        trigger_detection();
    } else if (cmd == "start_wiper") {
        start_wiper();
    } else if (cmd == "factory_reset") {
        factory_reset();
        // The director pauses one second before it takes the next message.
        ctx.time.sleep(1);
    } else if (cmd == "lidar_wiper_cycle_rate") {
        if (sensor_link) sensor_link->wiper_cycle_rate = message.get<int64_t>("data");
        wiper_cycle();
        ctx.time.sleep(1);
    } else if (cmd == "lidar_wiper_trips_rate") {
        if (sensor_link) sensor_link->wiper_trips_rate = message.get<int64_t>("data");
        wiper_trips();
        ctx.time.sleep(1);
    } else if (cmd == "I2C_mode") {
        on_button_click();
    } else if (cmd == "change unit to inches") {
        select_unit(*this, message, false, false, true);
    } else if (cmd == "change unit to mm") {
        select_unit(*this, message, true, false, false);
    } else if (cmd == "change unit to cm") {
        select_unit(*this, message, false, true, false);
    } else if (cmd == "tank_parameters_update") {
        tank_parameters_update(message);
    } else if (cmd == "assign_sensor_nickname") {
        assign_sensor_nickname(message.get<std::string>("sn"), message.get<std::string>("name"));
    } else if (cmd == "request_list_of_quillaros") {
        if (sensor_link) sensor_link->get_list_of_ftdi_devices();
        inform_ui_of_list_of_quillaros();
    } else if (cmd == "select_a_new_sensor") {
        std::cout << "Disconnecting" << std::endl;
        if (sensor_link) sensor_link->disconnect();
        // Resetting the pointer makes the next keep_connection_going end the recording session and
        // build a new link.
        sensor_link.reset();
    } else if (cmd == "end_immediately") {
        std::cout << "Ending thread" << std::endl;
        // Stops the run loop; the link is disconnected but not released.
        continue_running = false;
        if (sensor_link) sensor_link->disconnect();
    }
    // Any other kind is taken off the queue and ignored.
}

}  // namespace halvenmark
