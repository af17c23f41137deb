/*
 * Implements the tank arithmetic shared by the window and the director: litres from millimetre
 * dimensions, the height clamp applied in each side's order, and the fill as a percentage and in
 * litres.
 */
#include "tank_model.h"

#include <numbers>

#include "number_text.h"

namespace halvenmark {

namespace {
// A cubic millimetre is a millionth of a litre, so a 1000 x 400 x 500 mm rectangle gives 200
// litres.
constexpr double cubic_mm_per_litre = 1'000'000;
}

std::optional<double> tank_volume_litres(std::string_view shape, double height, double width, double length) {
    if (shape == rectangular_tank) return height * length * width / cubic_mm_per_litre;
    if (shape == cylindrical_tank) {
        const double radius = width / 2;
        return height * (radius * radius) * std::numbers::pi / cubic_mm_per_litre;
    }
    return std::nullopt;
}

double clamp_sensor_height(double height) {
    return (height < 1 || height > fallback_sensor_height) ? fallback_sensor_height : height;
}

double window_sensor_height(double height_mm, display_unit unit) {
    return from_millimetres(clamp_sensor_height(height_mm), unit);
}

double director_sensor_height(double height_mm, display_unit unit) {
    // Converting first puts the 1..16500 bounds on the display-unit value. For example, 20000 mm
    // in centimetres is 2000, which is kept, while the window clamps to 16500 mm and then shows
    // 1650.
    return clamp_sensor_height(from_millimetres(height_mm, unit));
}

double fill_percentage(double range, double offset, double height) {
    const double below_max_fill = range - offset;
    // Example: range 300, offset 50 and height 1000 give below_max_fill 250 and (1000 - 250) /
    // 1000 * 100 = 75. A range shorter than the offset gives more than 100.
    return (height - below_max_fill) / height * 100;
}

double fill_volume(double tank_volume, double fill) { return round_decimals(tank_volume * fill / 100, 2); }

}  // namespace halvenmark
