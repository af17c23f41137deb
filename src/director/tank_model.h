#pragma once

#include <optional>
#include <string_view>

#include "display_unit.h"

namespace halvenmark {

// The tank arithmetic that the window and the director share. Lengths are millimetres unless
// a function says "display unit"; volumes are litres. All in double precision.

inline constexpr std::string_view rectangular_tank = "rectangular";
inline constexpr std::string_view cylindrical_tank = "cyclindrical";  // the shape text as it travels

// Heights outside 1..16500 stand for "no usable height": the fill uses 16500 instead, which
// also keeps the fill's division away from zero.
inline constexpr double fallback_sensor_height = 16500;

// Volume of the tank in litres: H x L x W for a rectangle, H x (W/2)^2 x pi for a cylinder
// of diameter W. No value for any other shape text.
std::optional<double> tank_volume_litres(std::string_view shape, double height, double width, double length);

// Replaces a height below 1 or above 16500 with 16500.
double clamp_sensor_height(double height);

// The window clamps the height in millimetres, then converts it.
double window_sensor_height(double height_mm, display_unit unit);
// The director converts the height first, then clamps the converted value.
double director_sensor_height(double height_mm, display_unit unit);

// Percentage of the fill between the max-fill level (offset below the sensor) and the
// floor, from a range, all three in the display unit. Not clamped: above 100 when the
// surface is above the max-fill level, negative below the floor.
double fill_percentage(double range, double offset, double height);

// Litres of liquid at that fill, rounded to 2 decimals.
double fill_volume(double tank_volume, double fill);

}  // namespace halvenmark
