#include "device_text.h"

namespace halvenmark {

namespace {

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence of a printable character at the start of
// `text`, or 0: overlong forms, surrogates and code points past U+10FFFF are no UTF-8, and
// U+0080..U+009F are control characters.
size_t printable_sequence(std::string_view text) {
    const auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(0);
    if (lead >= 0x20 && lead < 0x7F) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
    if (lead == 0xC2) {
        length = 2;
        low = 0xA0;
    } else if (lead > 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || at(1) < low || at(1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (!continuation(at(i))) return 0;
    return length;
}

}  // namespace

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
        } else if (const size_t length = printable_sequence(text); length > 0) {
            out += text.substr(0, length);
            taken = length;
        } else {
            const char escape[] = {'\\', 'x', hex[byte >> 4], hex[byte & 15]};
            out.append(escape, sizeof escape);
        }
        text.remove_prefix(taken);
    }
    return out;
}

}  // namespace halvenmark
