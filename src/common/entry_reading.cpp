#include "entry_reading.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <system_error>

namespace halvenmark {

namespace {

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Sign, digits, optional point and digits, optional exponent; at least one digit before
// the exponent.
bool is_decimal_form(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t mantissa_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++mantissa_digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) ++i, ++mantissa_digits;
    }
    if (mantissa_digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exponent_digits = 0;
        while (i < s.size() && is_digit(s[i])) ++i, ++exponent_digits;
        if (exponent_digits == 0) return false;
    }
    return i == s.size();
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Whether a decimal form (as is_decimal_form accepts it) with a digit other than zero stands
// for a number of at least 1 in size: the power of ten of its first such digit plus its
// exponent is not below 0. Asked only of numbers too large or too small for a double.
bool at_least_one(std::string_view s) {
    constexpr int64_t far = 1'000'000'000;  // beyond any double, short of overflow
    size_t i = s.front() == '+' || s.front() == '-' ? 1 : 0;
    const size_t integer_end = std::min(s.find_first_not_of("0123456789", i), s.size());
    int64_t power = static_cast<int64_t>(integer_end - i) - 1;  // of the digit at i
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        if (s[i] == '.') continue;
        if (s[i] != '0') break;
        --power;
    }
    int64_t exponent = 0;
    const size_t e = s.find_first_of("eE");
    if (e != std::string_view::npos) {
        size_t k = e + 1;
        const bool negative = s[k] == '-';
        if (s[k] == '+' || s[k] == '-') ++k;
        for (; k < s.size() && exponent < far; ++k) exponent = exponent * 10 + (s[k] - '0');
        if (negative) exponent = -exponent;
    }
    return power + exponent >= 0;
}

}  // namespace

entry_read<int64_t> read_whole_number(std::string_view text) {
    std::string_view s = trimmed(text);
    std::string_view digits = s;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    bool all_digits = !digits.empty();
    for (char c : digits) all_digits = all_digits && is_digit(c);
    if (!all_digits) return {std::nullopt, "invalid literal for a whole number: " + quoted(text)};
    if (s.front() == '+') s.remove_prefix(1);
    int64_t value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size())
        return {std::nullopt, "whole number out of range: " + quoted(text)};
    return {value, {}};
}

entry_read<double> read_number(std::string_view text) {
    std::string_view s = trimmed(text);
    if (!is_decimal_form(s)) return {std::nullopt, "could not convert text to a number: " + quoted(text)};
    if (s.front() == '+') s.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Like the usual text-to-double reading: overflow is infinite, underflow is zero.
        const bool negative = s.front() == '-';
        const double size = at_least_one(s) ? std::numeric_limits<double>::infinity() : 0.0;
        value = negative ? -size : size;
    } else if (error != std::errc() || end != s.data() + s.size()) {
        return {std::nullopt, "could not convert text to a number: " + quoted(text)};
    }
    return {value, {}};
}

}  // namespace halvenmark
