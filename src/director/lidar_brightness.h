#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace halvenmark {

// The lidar's brightness is its reading line from the sixth character on ("L", four digits of
// range, then the strength), as the window shows it and the files write it.
std::string_view brightness_digits(std::string_view line);

// The leading whole number of `digits`; none when they start with none.
std::optional<int64_t> whole_number_in(std::string_view digits);

// The brightness of a lidar reading line as a number.
inline std::optional<int64_t> brightness_in(std::string_view line) {
    return whole_number_in(brightness_digits(line));
}

}  // namespace halvenmark
