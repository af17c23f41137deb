#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace halvenmark {

// One character of well-formed UTF-8 and the bytes it takes.
struct code_point {
    char32_t value = 0;
    size_t length = 0;
};

// The well-formed UTF-8 character at `at` (no overlong forms, no surrogates, at most
// U+10FFFF), or none.
std::optional<code_point> utf8_at(std::string_view text, size_t at);

// A C0 or C1 control character, or DEL.
inline bool is_control_character(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// True when `bytes` are well-formed UTF-8 without a zero byte: text that any reader shows as
// it stands.
bool is_utf8_text(std::string_view bytes);

}  // namespace halvenmark
