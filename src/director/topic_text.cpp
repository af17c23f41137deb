#include "topic_text.h"

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace halvenmark {

namespace {

struct code_point {
    char32_t value = 0;
    size_t length = 0;
};

// The well-formed UTF-8 character at `at` (no overlong forms, no surrogates, at most
// U+10FFFF), or none.
std::optional<code_point> utf8_at(std::string_view text, size_t at) {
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
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return code_point{value, length};
}

// Characters a broker may refuse in a topic even though they are UTF-8.
bool refused_by_brokers(char32_t c) {
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    const bool noncharacter = (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
    return control || noncharacter;
}

bool kept_in_level(char32_t c, size_t at) {
    if (c == '%' || c == '/' || c == '+' || c == '#') return false;
    if (c == '$' && at == 0) return false;
    return !refused_by_brokers(c);
}

void append_escaped(std::string& out, std::string_view bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    for (const char b : bytes) {
        const auto value = static_cast<uint8_t>(b);
        out += '%';
        out += digits[value >> 4];
        out += digits[value & 0x0F];
    }
}

}  // namespace

std::string serial_topic_level(std::string_view serial) {
    std::string out;
    out.reserve(serial.size());
    for (size_t at = 0; at < serial.size();) {
        const std::optional<code_point> c = utf8_at(serial, at);
        const size_t length = c ? c->length : 1;
        if (c && kept_in_level(c->value, at)) {
            out.append(serial.substr(at, length));
        } else {
            append_escaped(out, serial.substr(at, length));
        }
        at += length;
    }
    return out;
}

void check_topic_prefix(const std::string& prefix, std::string_view option) {
    const std::string name(option);
    if (prefix.empty()) throw std::invalid_argument(name + " is empty");
    if (prefix.size() > longest_topic_prefix)
        throw std::invalid_argument(name + " is longer than " + std::to_string(longest_topic_prefix) +
                                    " bytes");
    for (size_t at = 0; at < prefix.size();) {
        const std::optional<code_point> c = utf8_at(prefix, at);
        if (!c) throw std::invalid_argument(name + " is not UTF-8 text");
        if (refused_by_brokers(c->value))
            throw std::invalid_argument(name + " holds a control character or a noncharacter");
        at += c->length;
    }
    if (prefix.find_first_of("+#") != std::string::npos)
        throw std::invalid_argument(name + " '" + prefix + "' holds a wildcard (+ or #)");
    if (prefix.front() == '$')
        throw std::invalid_argument(name + " '" + prefix +
                                    "' starts with '$', which the broker keeps for its own topics");
    if (prefix.front() == '/' || prefix.back() == '/' || prefix.find("//") != std::string::npos)
        throw std::invalid_argument(name + " '" + prefix + "' has an empty level");
}

}  // namespace halvenmark
