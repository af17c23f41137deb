/*
 * Turns a serial number's raw bytes into one topic level, and checks a configured topic prefix
 * against the broker's rules. Both walk the text with utf8_at, which yields a code point and its
 * byte length, or nothing for a malformed byte. Both share one test for control characters and
 * noncharacters. The level keeps allowed characters as they are and percent-escapes every byte of
 * the rest.
 */
#include "topic_text.h"

#include <cstdint>
#include <optional>
#include <stdexcept>

#include "utf8_text.h"

namespace halvenmark {

namespace {

// Characters a broker may refuse in a topic even though they are UTF-8.
bool refused_by_brokers(char32_t c) {
    // The mask matches the last two code points of every plane, such as U+FFFE, U+FFFF and
    // U+1FFFE.
    const bool noncharacter = (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
    return is_control_character(c) || noncharacter;
}

bool kept_in_level(char32_t c, size_t at) {
    if (c == '%' || c == '/' || c == '+' || c == '#') return false;
    // `at` is the byte offset in the whole serial, so only a '$' in the first byte is escaped.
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
        // A malformed byte is taken alone, so decoding resumes at the next byte and each bad byte
        // gets its own %XX.
        const size_t length = c ? c->length : 1;
        if (c && kept_in_level(c->value, at)) {
            out.append(serial.substr(at, length));
        } else {
            // Escaping every byte of a refused multi-byte character keeps the result reversible
            // byte for byte.
            append_escaped(out, serial.substr(at, length));
        }
        at += length;
    }
    return out;
}

void check_topic_prefix(const std::string& prefix, std::string_view option) {
    const std::string name(option);
    if (prefix.empty()) throw std::invalid_argument(name + " is empty");
    // The limit counts bytes, so a prefix of multi-byte characters reaches it with fewer
    // characters.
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
    // Runs after the UTF-8 loop, so malformed text is reported as such before a wildcard is.
    if (prefix.find_first_of("+#") != std::string::npos)
        throw std::invalid_argument(name + " '" + prefix + "' holds a wildcard (+ or #)");
    if (prefix.front() == '$')
        throw std::invalid_argument(name + " '" + prefix +
                                    "' starts with '$', which the broker keeps for its own topics");
    // A leading, trailing or doubled '/' would put an empty level into the topic.
    if (prefix.front() == '/' || prefix.back() == '/' || prefix.find("//") != std::string::npos)
        throw std::invalid_argument(name + " '" + prefix + "' has an empty level");
}

}  // namespace halvenmark
