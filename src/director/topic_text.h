#pragma once

#include <string>
#include <string_view>

namespace halvenmark {

// A sensor's serial number as one level of a topic, and as it stands in the payloads and the
// client id. Serial numbers are bytes the device chose; the broker takes topics of UTF-8
// text without wildcards. Each byte of a character that may not stand in a level, and each
// byte that is not part of well-formed UTF-8, becomes '%' and two upper-case hexadecimal
// digits. Escaped are: '%' itself, '/', '+', '#', a '$' at the start, control characters
// (U+0000 to U+001F, U+007F to U+009F), noncharacters, and bytes that are not UTF-8.
// Everything else stays, so an ordinary serial number is its own level ("KD161A01"), and
// decoding the %XX gives back the exact bytes: no two serial numbers share a level.
//   "QA#1/+" -> "QA%231%2F%2B"     "QA" 0xE9 "1" -> "QA%E91"     "50%" -> "50%25"
std::string serial_topic_level(std::string_view serial);

// The longest topic prefix taken: the protocol's 65535 bytes for a whole topic, less room
// for the serial number's level and the leaf.
inline constexpr size_t longest_topic_prefix = 65535 - 1024;

// A topic prefix the broker accepts as the start of a topic name and that keeps the topics
// apart: not empty, well-formed UTF-8 without control characters or noncharacters, no
// wildcards, no '$' at the start (the broker's own topics), no empty level, at most
// `longest_topic_prefix` bytes. Throws std::invalid_argument saying why not; `option` names
// it in the message.
void check_topic_prefix(const std::string& prefix, std::string_view option = "the topic prefix");

}  // namespace halvenmark
