#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace halvenmark {

// A number that remembers whether it is whole or fractional.
using number_value = std::variant<int64_t, double>;

// Whole numbers print as their digits: 1234.
std::string number_text(int64_t value);
// Fractional numbers print in the shortest text that reads back as the same double, always
// with a digit after the point: 123.0, 48.58. Very large or small magnitudes use an
// exponent (1e+16, 1e-05); "inf" and "nan" as such.
std::string number_text(double value);
std::string number_text(const number_value& value);
// A value as an operator types it: whole ones without a point (10, 3000), others as above (0.5).
std::string typed_number_text(double value);

// Rounds to the given number of decimals, ties to even on the exact value of the double
// (0.125 -> 0.12, 2.675 -> 2.67 since that double lies below 2.675).
double round_decimals(double value, int decimals);
// A whole number stays whole; a fractional one is rounded as above.
number_value round_decimals(const number_value& value, int decimals);

// The whole number in decimal, zero-padded on the left to at least `digits` digits; a
// value with more digits keeps all of them.
std::string zero_padded(int64_t value, int digits);

// As a double, whatever the kind.
double as_double(const number_value& value);

}  // namespace halvenmark
