#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvenmark {

// The result of reading an operator's entry: a value, or no value with an error text for
// the diagnostics.
template <class T>
struct entry_read {
    std::optional<T> value;
    std::string error;

    explicit operator bool() const { return value.has_value(); }
    const T& operator*() const { return *value; }
};

// A decimal integer with an optional sign and blanks around it ("  -12 ").
entry_read<int64_t> read_whole_number(std::string_view text);
// Any decimal or exponent form of a double ("3000", "2.5", ".5", "1e3"). "inf", "nan",
// hexadecimal and the empty text fail.
entry_read<double> read_number(std::string_view text);

}  // namespace halvenmark
