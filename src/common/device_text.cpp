/*
 * Escapes a device's text one step at a time. Each escape consumes one byte, and each printable
 * character consumes its whole UTF-8 sequence, so valid multi-byte characters pass through whole.
 */
#include "device_text.h"

#include "utf8_text.h"

namespace halvenmark {

std::string device_text(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.front());
        size_t taken = 1;
        if (byte == '\\') {
            out += "\\\\";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\n') {
            out += "\\n";
        } else if (const auto c = utf8_at(text, 0); c && !is_control_character(c->value)) {
            out += text.substr(0, c->length);
            taken = c->length;
        } else {
            // Only the offending byte is escaped, in lower-case hex (0x1B gives \x1b). The byte
            // after it is read afresh, possibly as the start of a character.
            const char escape[] = {'\\', 'x', hex[byte >> 4], hex[byte & 15]};
            out.append(escape, sizeof escape);
        }
        text.remove_prefix(taken);
    }
    return out;
}

}  // namespace halvenmark
