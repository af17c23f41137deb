/*
 * Parses the --tank option into a tank_option and turns one into the window's tank message. The
 * shape comes before the first comma, then each KEY=MILLIMETRES item in turn overwrites a default,
 * and a repeated key keeps its last value. The height and max-fill limits are checked only after
 * all items, so they do not depend on item order.
 */
#include "tank_option.h"

#include "entry_reading.h"
#include "tank_model.h"

namespace halvenmark {

namespace {

// The fill model treats heights outside this as no height at all.
constexpr double highest_sensor = fallback_sensor_height;

double read_length(std::string_view key, std::string_view value) {
    const entry_read<double> number = read_number(std::string(value));
    // !(*number > 0) refuses zero, negatives and NaN, which fails every comparison.
    if (!number || !(*number > 0))
        throw tank_option_error("--tank " + std::string(key) +
                                " needs a length in millimetres above 0, not '" + std::string(value) + "'");
    return *number;
}

}  // namespace

tank_option parse_tank_option(std::string_view text) {
    tank_option tank;
    const size_t comma = text.find(',');
    const std::string_view shape = text.substr(0, comma);
    if (shape == "rectangular") {
        tank.rectangular = true;
    } else if (shape != "cylinder") {
        throw tank_option_error("--tank starts with the shape, cylinder or rectangular, not '" +
                                std::string(shape) + "'");
    }
    // With no comma, as in "cylinder", no items follow and every default stays.
    std::string_view rest = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    while (!rest.empty()) {
        const size_t next = rest.find(',');
        const std::string_view item = rest.substr(0, next);
        // A trailing comma leaves rest empty and ends the loop; two commas in a row give an empty
        // item, refused below for lacking '='.
        rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
        const size_t equals = item.find('=');
        const std::string_view key = item.substr(0, equals);
        if (equals == std::string_view::npos)
            throw tank_option_error("--tank: '" + std::string(item) + "' is not KEY=MILLIMETRES");
        const double value = read_length(key, item.substr(equals + 1));
        if (key == "height") {
            tank.height = value;
        } else if (key == "width") {
            tank.width = value;
        } else if (key == "length" && tank.rectangular) {
            tank.length = value;
        } else if (key == "max-fill") {
            tank.max_fill_height = value;
        } else {
            throw tank_option_error("--tank " + std::string(shape) + " knows height, width" +
                                    (tank.rectangular ? ", length" : "") + " and max-fill, not '" +
                                    std::string(key) + "'");
        }
    }
    if (tank.height > highest_sensor) throw tank_option_error("--tank height is at most 16500 millimetres");
    // max-fill may equal height; height=2000 given alone keeps the default max-fill of 2700 and is
    // refused here.
    if (tank.max_fill_height > tank.height)
        throw tank_option_error("--tank max-fill is above the sensor's height");
    return tank;
}

queue_message tank_parameters_message(const tank_option& tank, bool tank_mode) {
    // The message carries max-fill as its distance below the sensor: with the defaults, 3000 -
    // 2700 = 300.
    return queue_message("tank_parameters_update")
        .with("tank_height", tank.height)
        .with("tank_width", tank.width)
        .with("tank_length", tank.length)
        .with("tank_type", std::string(tank.rectangular ? rectangular_tank : cylindrical_tank))
        .with("max_fill", tank.height - tank.max_fill_height)
        .with("tank_flag", tank_mode);
}

}  // namespace halvenmark
