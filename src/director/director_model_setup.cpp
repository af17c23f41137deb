/*
 * Configures the director for whichever sensor model the link reports, each time its connection
 * name changes. per_model_setup first resets the limits to unknown defaults and looks the name up
 * in the model table. It then applies a matching row, sets the plain title when there is no name,
 * or falls back to unknown-model settings. Applying a row and the unknown fallback both post baud
 * rates to the UI, set them on the link and reconnect. A recording session starts at the end in
 * every case.
 */
#include <iostream>

#include "device_text.h"
#include "director.h"

namespace halvenmark {

namespace {
constexpr const char* title_start = "Velmoran Halvenmark ";
constexpr int64_t unknown_model_baud_rate = 9600;
}  // namespace

void directorClass::per_model_setup() {
    // Recording the name first stops keep_connection_going_and_route from repeating this setup on
    // the next cycle.
    conn_name = sensor_link->connection_name;
    unit_ratio = int64_t{1};
    found_match = false;
    max_range = unknown_model_max_range;

    const model_row* row = find_model(conn_name);
    if (row) apply_model(*row);

    // An empty name gets the plain title without the unknown-model fallback.
    if (conn_name.empty()) {
        post(queue_message("set_title_bar").with("data", std::string("Velmoran Halvenmark")));
    } else if (found_match) {
        std::cout << device_text(sensor_link->sn) << std::endl;
        auto nickname = nickname_of(sensor_link->sn);
        sensor_nickname = nickname ? " - " + *nickname : "";
        post(queue_message("set_title_bar")
                 .with("data",
                       title_start + std::string(viewer_verison) + " - " + conn_name + sensor_nickname));
    } else {
        assume_unknown_model();
    }
    start_recording_session();
}

void directorClass::apply_model(const model_row& row) {
    max_range = row.max_range;
    set_max_range_minimum = row.set_max_range_minimum;
    output_digit_count = row.output_digit_count;
    unit_ratio = row.unit_ratio;
    time_per_reading_constant = row.time_per_reading_constant;
    send_baud_rate_entries();  // the rates in force before the model was known
    most_recent_baud_rate = row.baud_rate;
    part_number = row.part_number;
    // Posted again, now carrying the model's own rate.
    send_baud_rate_entries();
    post(queue_message("set_commandable").with("data", row.commandable));
    post(queue_message("set_ae_range_offset").with("data", row.ae_range_offset));
    post(queue_message("set_temp_comp_togglable").with("data", row.supports_temperature_compensation_toggle));
    sensor_link->baud_rate = static_cast<uint32_t>(most_recent_baud_rate);
    sensor_link->lidar_baud_rate = static_cast<uint32_t>(most_recent_lidar_baud_rate);
    led();
    flag();
    // Reconnects so the rates just set on the link take effect.
    sensor_link->reconnect();
    found_match = true;
}

void directorClass::assume_unknown_model() {
    // An unknown sensor's other limits are unknown too: forget those of a model seen earlier
    // in this run, so no lidar procedure or maximum-range dialogue is run against it.
    part_number.clear();
    time_per_reading_constant = 0;
    set_max_range_minimum.reset();
    output_digit_count.reset();

    post(queue_message("set_title_bar")
             .with("data", title_start + std::string(viewer_verison) + " - " + conn_name +
                               " - UNKNOWN SENSOR, ASSUMING MILLIMETERS"));
    // Unknown sensors are reached at 9600 baud.
    most_recent_baud_rate = unknown_model_baud_rate;
    send_baud_rate_entries();
    sensor_link->baud_rate = static_cast<uint32_t>(most_recent_baud_rate);
    sensor_link->lidar_baud_rate = static_cast<uint32_t>(most_recent_lidar_baud_rate);
    sensor_link->reconnect();
}

void directorClass::send_baud_rate_entries() {
    post(queue_message("set_baud_rate_entry").with("data", std::to_string(most_recent_baud_rate)));
    post(
        queue_message("set_lidar_baud_rate_entry").with("data", std::to_string(most_recent_lidar_baud_rate)));
}

void directorClass::flag() {
    post(queue_message(part_number == lidar_part_number ? "lidar_flag" : "not_lidar"));
}

void directorClass::led() {
    // Only part KD0215 gets the led message.
    if (part_number == "KD0215") post(queue_message("led"));
}

}  // namespace halvenmark
