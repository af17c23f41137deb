/*
 * Prints numbers for files and entries. A double's shortest round-trip digits and decimal exponent
 * come from `to_chars`. They are then laid out in fixed or exponent form depending on the
 * exponent. The rounding helpers go through printf text and read it back.
 */
#include "number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace halvenmark {

std::string number_text(int64_t value) { return std::to_string(value); }

namespace {

// Shortest round-trip digits and decimal exponent of a finite, non-zero double:
// value = 0.d1d2d3... x 10^(exponent+1), i.e. d1.d2d3... x 10^exponent.
struct shortest_digits {
    std::string digits;
    int exponent = 0;
};

shortest_digits shortest_of(double magnitude) {
    char buffer[64];
    // Scientific `to_chars` without a precision gives the shortest digits that read back the same:
    // 48.58 gives "4.858e+01", so digits "4858" and exponent 1.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    size_t e = text.find('e');
    shortest_digits out;
    for (char c : text.substr(0, e))
        if (c != '.') out.digits.push_back(c);
    out.exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    return out;
}

std::string fixed_form(const shortest_digits& s) {
    const int count = static_cast<int>(s.digits.size());
    std::string out;
    if (s.exponent < 0) {
        // 0.001 has digits "1" and exponent -3: two zeros after the point give "0.001".
        out = "0." + std::string(static_cast<size_t>(-s.exponent - 1), '0') + s.digits;
    } else if (s.exponent + 1 >= count) {
        // Whole values pad with zeros and end in ".0": 123 (digits "123", exponent 2) gives
        // "123.0"; 1e15 gives a 1, fifteen zeros and ".0".
        out = s.digits + std::string(static_cast<size_t>(s.exponent + 1 - count), '0') + ".0";
    } else {
        // The point goes after exponent + 1 digits: "4858" with exponent 1 gives "48.58".
        out = s.digits.substr(0, static_cast<size_t>(s.exponent + 1)) + "." +
              s.digits.substr(static_cast<size_t>(s.exponent + 1));
    }
    return out;
}

std::string exponent_form(const shortest_digits& s) {
    std::string out = s.digits.substr(0, 1);
    if (s.digits.size() > 1) out += "." + s.digits.substr(1);
    char exponent[16];
    // The exponent has at least two digits and always a sign: 1e-05, 1e+16, 1.5e+300.
    std::snprintf(exponent, sizeof exponent, "e%c%02d", s.exponent < 0 ? '-' : '+', std::abs(s.exponent));
    return out + exponent;
}

}  // namespace

std::string number_text(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    const std::string sign = value < 0 ? "-" : "";
    shortest_digits s = shortest_of(std::fabs(value));
    // 0.0001 (exponent -4) still prints fixed, while 0.00001 and anything from 1e16 up use an
    // exponent.
    if (s.exponent < -4 || s.exponent >= 16) return sign + exponent_form(s);
    return sign + fixed_form(s);
}

std::string number_text(const number_value& value) {
    return std::visit([](auto v) { return number_text(v); }, value);
}

std::string typed_number_text(double value) {
    // Below 2^53 every whole double is exactly an int64_t.
    if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0)
        return number_text(static_cast<int64_t>(value));
    return number_text(value);
}

double round_decimals(double value, int decimals) {
    if (!std::isfinite(value)) return value;
    // printf rounds the exact binary value to the requested digits, ties to even; reading
    // the text back gives the double nearest to that decimal.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return std::strtod(buffer, nullptr);
}

number_value round_decimals(const number_value& value, int decimals) {
    // Only the double alternative is rounded; a whole number comes back unchanged.
    if (const auto* fraction = std::get_if<double>(&value)) return round_decimals(*fraction, decimals);
    return value;
}

std::string zero_padded(int64_t value, int digits) {
    std::string text = std::to_string(value);
    // 7 padded to 3 digits gives "007"; 12345 padded to 3 stays "12345".
    if (static_cast<int>(text.size()) < digits)
        text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
    return text;
}

double as_double(const number_value& value) {
    return std::visit([](auto v) { return static_cast<double>(v); }, value);
}

}  // namespace halvenmark
