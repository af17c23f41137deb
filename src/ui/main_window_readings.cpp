// The director's readings: ranges, lidar strengths, envelopes and what places the envelope's
// marker.
#include <cmath>

#include "main_window.h"
#include "number_text.h"

namespace halvenmark {

namespace {

constexpr const char* no_target_text = "No Target!";
// The graph's marker goes left of every reading count, out of sight.
constexpr double marker_out_of_sight = -10;
// The temperature a reading without one stands for, in kelvin.
constexpr double room_temperature_kelvin = 293.15;

// A whole field stays whole; anything else is read as a fractional number.
number_value number_field(const queue_message& message, const std::string& name) {
    if (const auto* whole = std::get_if<int64_t>(&message.fields.at(name))) return *whole;
    return message.number(name);
}

// Centimetres show whole centimetres (123.4 becomes 123.0), inches stay fractional, and
// millimetres keep the kind they came in.
number_value shown_range(const number_value& data, display_unit unit) {
    switch (unit) {
        case display_unit::centimetres:
            return std::trunc(as_double(data));
        case display_unit::inches:
            return as_double(data);
        case display_unit::millimetres:
            break;
    }
    return data;
}

// Microseconds of echo time per millimetre of range, from the speed of sound at a
// temperature in kelvin (-1: none measured).
double echo_time_per_millimetre(double kelvin) {
    if (kelvin == -1) kelvin = room_temperature_kelvin;
    const double knots = std::sqrt(kelvin / 273.15) * 643.855;
    const double metres_per_second = knots * 0.514444;
    return 1 / metres_per_second * 2 * 1000;
}

}  // namespace

void main_window::on_add_new_range(const queue_message& message) {
    const number_value range = shown_range(number_field(message, "data"), state.unit());
    const double value = as_double(range);
    state.range_history.push_back(value);
    if (state.graph_display_mode == range_history_mode) {
        range_graph_display->add_point(std::trunc(value), static_cast<double>(state.range_history.size()));
        range_graph_display->vertical_bar_x = marker_out_of_sight;
    }
    // A reading without a target is still recorded and plotted.
    state.target_found = message.number("raw_range") < message.number("max_range");
    raw_range_display->set(state.target_found
                               ? number_text(round_decimals(range, 2)) + " " + unit_symbol(state.unit())
                               : no_target_text);
    teach_display->set(message.text("teach_data"));
    show_fill();
}

void main_window::on_add_strength_range(const queue_message& message) {
    const number_value strength = number_field(message, "data");
    const auto whole = static_cast<int64_t>(std::trunc(as_double(strength)));
    state.strength_history.push_back(whole);
    brightness_display->set(number_text(round_decimals(strength, 2)));
    if (state.lidar_flag && state.graph_display_mode == range_history_mode) {
        range_graph_display->enable_second_dataset();
        range_graph_display->add_point(static_cast<double>(whole),
                                       static_cast<double>(state.strength_history.size()), true);
        range_graph_display->vertical_bar_x = marker_out_of_sight;
    }
}

// In the envelope view the samples are drawn against their distance in millimetres, and the
// marker stands at the echo the sensor detected.
void main_window::on_new_ae(const queue_message& message) {
    state.analog_envelope = message.get<std::vector<int64_t>>("data");
    if (state.graph_display_mode != analog_envelope_mode) return;
    const double per_millimetre = echo_time_per_millimetre(message.number("temperature"));
    const double time_per_reading = message.number("time_per_reading_constant");
    std::vector<double> samples, distances;
    samples.reserve(state.analog_envelope.size());
    distances.reserve(state.analog_envelope.size());
    for (std::size_t i = 0; i < state.analog_envelope.size(); ++i) {
        samples.push_back(static_cast<double>(state.analog_envelope[i]));
        distances.push_back(static_cast<double>(i) * time_per_reading / per_millimetre);
    }
    range_graph_display->new_dataset(samples, distances);
    range_graph_display->vertical_bar_x =
        (state.most_recent_debug_range * time_per_reading + state.ae_range_offset) / per_millimetre;
}

void main_window::on_new_debug_range(const queue_message& message) {
    state.most_recent_debug_range = message.number("data");
}

void main_window::on_set_ae_range_offset(const queue_message& message) {
    state.ae_range_offset = message.number("data");
}

}  // namespace halvenmark
