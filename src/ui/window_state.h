#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display_unit.h"
#include "queue_message.h"

namespace halvenmark {

inline constexpr const char* range_history_mode = "range_history";
inline constexpr const char* analog_envelope_mode = "analog_envelope";

// What the poll and the operator actions remember between runs. UI thread only. The times
// start at the start-up time, read from the window's clock: the time of day for what is
// recorded, the steady time for the pauses between periodic duties.
struct window_state {
    window_state(double start_time, double steady_start)
        : range_start_time(start_time), last_parameters_update(steady_start) {}

    // In the display unit, since the last clear.
    std::vector<double> range_history;
    std::vector<int64_t> strength_history;
    double range_start_time;
    // Exactly one of the three is 1.
    int unit_mm = 1;
    int unit_cm = 0;
    int unit_inches = 0;
    bool tank_flag = false;
    bool lidar_flag = false;
    std::string graph_display_mode = range_history_mode;
    // The check boxes as the previous poll left them, so the next poll sees only the
    // operator's clicks.
    bool AE_checkbox_last_state = false;
    bool range_history_checkbox_last_state = true;
    bool cyclinder_checkbox_last_state = true;
    bool rectangular_checkbox_last_state = false;
    bool target_found = false;
    double fill_percent = 0;
    double most_recent_offset = 0;  // max-fill offset in the display unit
    double most_recent_debug_range = 0;
    double ae_range_offset = 0;
    std::vector<int64_t> analog_envelope;
    bool most_recent_commandable = false;
    double last_parameters_update;

    display_unit unit() const {
        if (unit_cm == 1) return display_unit::centimetres;
        if (unit_inches == 1) return display_unit::inches;
        return display_unit::millimetres;
    }
    void set_unit(display_unit unit) {
        unit_mm = unit == display_unit::millimetres ? 1 : 0;
        unit_cm = unit == display_unit::centimetres ? 1 : 0;
        unit_inches = unit == display_unit::inches ? 1 : 0;
    }
};

// The search screen's memory. UI thread only. Its timers are on the clock's steady time.
struct search_screen_state {
    explicit search_screen_state(double steady_start)
        : request_new_list_timer(steady_start), sensor_search_dots_timer(steady_start) {}

    bool is_search_frame_visible = false;
    bool is_sensor_settings_frame_visible = false;
    double request_new_list_timer;
    // The list's value seen by the previous poll; no value stands for the list's "no choice".
    std::optional<std::string> last_sensor_selected = std::string();
    int sensor_search_dots_counter = 0;
    double sensor_search_dots_timer;
    // The records the list shows now.
    std::vector<device_record> search_results_history;
};

}  // namespace halvenmark
