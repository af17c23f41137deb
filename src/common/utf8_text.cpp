/*
 * Decodes UTF-8 one character at a time by checking the lead byte, the continuation bytes and the
 * decoded value, and uses that decoder to check whole strings.
 */
#include "utf8_text.h"

#include <cstdint>

namespace halvenmark {

std::optional<code_point> utf8_at(std::string_view text, size_t at) {
    // Reads relative to `at`, which must be less than text.size().
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
    const uint8_t first = byte(0);
    if (first < 0x80) return code_point{first, 1};
    size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if ((first & 0xE0) == 0xC0) {
        length = 2, value = first & 0x1F, least = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3, value = first & 0x0F, least = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4, value = first & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (at + length > text.size()) return std::nullopt;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // The `least` bound refuses overlong forms: C3 A9 decodes to 0xE9 and passes, while C0 80
    // decodes to 0, which is below 0x80.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return code_point{value, length};
}

bool is_utf8_text(std::string_view bytes) {
    for (size_t at = 0; at < bytes.size();) {
        const std::optional<code_point> c = utf8_at(bytes, at);
        // An empty input passes; a decoded zero fails even though it is well-formed.
        if (!c || c->value == 0) return false;
        at += c->length;
    }
    return true;
}

}  // namespace halvenmark
