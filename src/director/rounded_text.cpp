#include "rounded_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "number_text.h"

namespace halvenmark {

namespace {

size_t copy_out(char* out, const std::string& text) {
    std::memcpy(out, text.data(), text.size());
    return text.size();
}

size_t general_way(char* out, double value, int decimals) {
    return copy_out(out, number_text(round_decimals(value, decimals)));
}

}  // namespace

size_t rounded_text(char* out, double value, int decimals) {
    // Fixed notation with `decimals` places is rounded on the exact binary value, ties to
    // even, as round_decimals does. With at most 15 significant digits that decimal is also
    // the shortest text of the double nearest to it, once trailing zeros are dropped.
    // Outside that (huge values, exponent form, non-finite) the general way decides.
    static constexpr double fifteen_digit_limit[] = {1e15, 1e14, 1e13, 1e12, 1e11, 1e10, 1e9, 1e8, 1e7};
    if (decimals < 0 || decimals > 8) return general_way(out, value, decimals);
    const double magnitude = std::fabs(value);
    const bool exponent_form = decimals >= 5 && magnitude < 1e-4;
    if (!std::isfinite(value) || magnitude >= fifteen_digit_limit[decimals] || exponent_form)
        return general_way(out, value, decimals);
    char* const end = out + 64;
    auto result = std::to_chars(out, end, value, std::chars_format::fixed, decimals);
    char* last = result.ptr;
    if (decimals == 0) {
        *last++ = '.';
        *last++ = '0';
        return static_cast<size_t>(last - out);
    }
    while (last[-1] == '0' && last[-2] != '.') --last;
    return static_cast<size_t>(last - out);
}

size_t whole_text(char* out, int64_t value) {
    return static_cast<size_t>(std::to_chars(out, out + 64, value).ptr - out);
}

}  // namespace halvenmark
