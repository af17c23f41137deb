// The reading of an operator's entry on any text, against the C library's own reading of
// the forms it accepts.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "entry_reading.h"
#include "fuzz_require.h"

namespace {

using halvenmark::fuzzing::require;

using namespace halvenmark;

std::string trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return std::string(text);
}

bool same(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const entry_read<double> number = read_number(text);
    const entry_read<int64_t> whole = read_whole_number(text);
    require(number.value.has_value() == number.error.empty());
    require(whole.value.has_value() == whole.error.empty());
    if (number) {
        // Every accepted text is a whole decimal form to strtod, and reads as the same
        // double: out of range, infinity or zero (or the nearest subnormal) as strtod says.
        const std::string s = trimmed(text);
        require(std::memchr(s.data(), '\0', s.size()) == nullptr);
        char* end = nullptr;
        const double expected = std::strtod(s.c_str(), &end);
        require(end == s.c_str() + s.size());
        require(same(*number, expected));
    }
    if (whole) {
        // A whole number is a number too, and reads as the nearest double ("-0" as -0.0).
        require(number && *number == static_cast<double>(*whole));
    }
    return 0;
}
