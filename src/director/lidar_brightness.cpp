/*
 * Takes the text after a lidar reading line's fifth character and parses the whole number it
 * starts with.
 */
#include "lidar_brightness.h"

#include <charconv>

namespace halvenmark {

std::string_view brightness_digits(std::string_view line) { return line.size() > 5 ? line.substr(5) : ""; }

std::optional<int64_t> whole_number_in(std::string_view digits) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A number too large for int64_t, or text with no leading digits, such as an empty view, gives
    // none.
    if (error != std::errc() || end == digits.data()) return std::nullopt;
    return value;
}

}  // namespace halvenmark
