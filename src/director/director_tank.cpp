/*
 * Takes the tank settings from a window message and turns the latest range into a fill volume. The
 * stored tank volume is recomputed only for shapes the tank model knows. Each settings update is
 * also sent to an open recording session.
 */
#include "director.h"
#include "tank_model.h"

namespace halvenmark {

void directorClass::tank_parameters_update(const queue_message& message) {
    tank_height = message.number("tank_height");
    tank_width = message.number("tank_width");
    tank_length = message.number("tank_length");
    tank_type = message.get<std::string>("tank_type");
    max_fill = message.number("max_fill");
    tank_flag = message.get<bool>("tank_flag");
    // Any other shape text keeps the previous volume.
    if (auto volume = tank_volume_litres(tank_type, tank_height, tank_width, tank_length))
        tank_volume = *volume;
    record_tank();
}

number_value directorClass::calculate_volume_data() const {
    // Before any reading there is no range, and the volume is 0.
    if (!latest_range) return int64_t{0};
    const double range = as_double(*latest_range);
    // A reading at exactly the model's maximum range has no target.
    if (range == static_cast<double>(max_range)) return int64_t{0};
    const display_unit unit = current_unit();
    // The height and the fill offset are converted into the display unit so that they share the
    // stored range's unit.
    const double height = director_sensor_height(tank_height, unit);
    const double offset = from_millimetres(max_fill, unit);
    return fill_volume(tank_volume, fill_percentage(range, offset, height));
}

}  // namespace halvenmark
