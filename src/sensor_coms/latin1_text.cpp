/*
 * Turns raw sensor bytes into text: one function converts each byte to UTF-8 as a Latin-1
 * character, the other makes an escaped, printable form for display.
 */
#include "latin1_text.h"

#include <algorithm>

namespace halvenmark {

std::string latin1_to_utf8(std::string_view bytes) {
    const auto is_high = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
    // All-ASCII input is already valid UTF-8 and is copied unchanged.
    if (std::none_of(bytes.begin(), bytes.end(), is_high)) return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x80) {
            text.push_back(c);
        } else {
            // A byte from 0x80 up becomes two UTF-8 bytes: 0xE9 gives 0xC3 (0xC0 | 3), then 0xA9
            // (0x80 | 0x29).
            text.push_back(static_cast<char>(0xC0 | (code >> 6)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return text;
}

std::string escaped_bytes(std::string_view bytes) {
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '\r') {
            text += "\\r";
        } else if (c == '\n') {
            text += "\\n";
        } else if (c == '\\') {
            // The backslash is doubled so that an escape in the output cannot be confused with a
            // literal backslash.
            text += "\\\\";
        } else if (code >= 0x20 && code < 0x7F) {
            text.push_back(c);
        } else {
            text += "\\x";
            text.push_back(hex[code >> 4]);
            text.push_back(hex[code & 0xF]);
        }
    }
    return text;
}

}  // namespace halvenmark
