// The tank as the window sees it: the level bar, the tank volume with its periodic update
// to the director, the fill displays, the max-fill offset and the bar's colour. The
// formulas themselves are shared with the director (tank_model.h).
#include <iostream>

#include "entry_reading.h"
#include "main_window.h"
#include "number_text.h"
#include "poll_timing.h"
#include "tank_model.h"

namespace halvenmark {

namespace {

using poll_timing::parameters_update_interval;
// What the fill percentage becomes when it cannot be worked out: far above 100, so it never
// turns the bar purple.
constexpr double failed_fill_percent = 16500;
constexpr const char* level_colour = "#559656";
constexpr const char* below_floor_colour = "purple";

template <class T>
std::optional<T> volume_entry(const entry_read<T>& read) {
    if (!read) std::cout << "Unable to calculate tank volume " << read.error << std::endl;
    return read.value;
}

}  // namespace

// An unreadable height counts as the fallback height, so the bar keeps its scale.
void main_window::update_level_indicator() {
    if (state.range_history.empty() || tank_height_entry->widget->text().isEmpty()) return;
    const entry_read<double> height = read_number(tank_height_entry->get());
    range_indicator->scale_factor =
        window_sensor_height(height ? *height : fallback_sensor_height, state.unit());
    range_indicator->set_range(state.range_history.back() - state.most_recent_offset);
}

// Ends at the first entry that does not read: what was shown stays, nothing is posted.
void main_window::update_tank_volume() {
    tank_volume_.reset();
    const bool rectangular = rectangular_checkbox->get_value();
    const std::string_view shape = rectangular ? rectangular_tank : cylindrical_tank;
    const auto height = volume_entry(read_number(tank_height_entry->get()));
    if (!height) return;
    const auto width = volume_entry(read_number(tank_width_entry->get()));
    if (!width) return;
    std::optional<double> length = 0.0;
    if (rectangular && !(length = volume_entry(read_number(tank_length_entry->get())))) return;
    tank_volume_ = tank_volume_litres(shape, *height, *width, *length);
    tank_volume_entry->set(number_text(round_decimals(*tank_volume_, 2)));

    if (steady() - state.last_parameters_update <= parameters_update_interval) return;
    state.last_parameters_update = steady();
    // The director gets the length whatever the shape.
    if (!(length = volume_entry(read_number(tank_length_entry->get())))) return;
    const auto whole_height = volume_entry(read_whole_number(tank_height_entry->get()));
    if (!whole_height) return;
    const auto max_fill_height = volume_entry(read_whole_number(range_offset_entry->get()));
    if (!max_fill_height) return;
    post(queue_message("tank_parameters_update")
             .with("tank_height", *height)
             .with("tank_width", *width)
             .with("tank_length", *length)
             .with("tank_type", std::string(shape))
             .with("max_fill", static_cast<double>(*whole_height) - static_cast<double>(*max_fill_height))
             .with("tank_flag", state.tank_flag));
}

// Runs after each range reading. An unreadable height, or a poll without a tank volume,
// leaves the displays not yet written as they were.
void main_window::show_fill() {
    const entry_read<double> height = read_number(tank_height_entry->get());
    if (!height) {
        state.fill_percent = failed_fill_percent;
        return;
    }
    const double h = window_sensor_height(*height, state.unit());
    state.fill_percent = fill_percentage(state.range_history.back(), state.most_recent_offset, h);
    if (!state.target_found) {
        fill_value->set("No Target!");
        liters_display->set("No Target!");
        return;
    }
    fill_value->set(number_text(round_decimals(state.fill_percent, 2)) + "%");
    if (!tank_volume_) {
        state.fill_percent = failed_fill_percent;
        return;
    }
    liters_display->set(number_text(fill_volume(*tank_volume_, state.fill_percent)) + " Liters");
}

// The distance from the sensor down to the max fill level, in the display unit. An empty
// entry keeps the last offset.
void main_window::update_offset() {
    const std::string height_text = tank_height_entry->get();
    const std::string max_fill_text = range_offset_entry->get();
    if (height_text.empty() || max_fill_text.empty()) return;
    const entry_read<int64_t> height = read_whole_number(height_text);
    const entry_read<int64_t> max_fill_height = read_whole_number(max_fill_text);
    if (!height || !max_fill_height) {
        state.most_recent_offset = 0;
        std::cout << (height ? max_fill_height.error : height.error) << "\nUnable to find offset"
                  << std::endl;
        return;
    }
    const double offset_mm = static_cast<double>(*height) - static_cast<double>(*max_fill_height);
    state.most_recent_offset = from_millimetres(offset_mm, state.unit());
}

// Shows at the bar's next redraw. A reading without a target keeps the colour.
void main_window::update_indicator_colour() {
    if (!state.target_found) return;
    range_indicator->color = state.fill_percent < 0 ? below_floor_colour : level_colour;
}

}  // namespace halvenmark
