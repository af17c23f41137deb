#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace halvenmark {

// The bytes a sensor sent for a line the journal holds.

// The receive path hands an ultrasonic line on as UTF-8, its bytes read as ISO 8859-1: this
// undoes that. What is no such character (a line another tool wrote) stays as it is.
std::string ultrasonic_bytes(std::string_view line);

// A lidar line is the text of one 9-byte data frame: this makes the frame again, its
// temperature 0 (the text does not keep it, and nothing shows it). No value for a text no
// frame gives.
std::optional<std::string> lidar_bytes(std::string_view line);

}  // namespace halvenmark
