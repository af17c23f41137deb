/*
 * Turns the nickname file's text into a JSON list and writes a list back in a fixed form. Text
 * nested deeper than a set limit is refused before the parser runs. Text that fails as UTF-8 is
 * retried as ISO 8859-1. A lone entry object is wrapped into a list of one, any other non-list
 * counts as unreadable, and elements that are not entries are kept but reported.
 */
#include "nickname_file.h"

#include <iostream>

#include "json_nesting.h"

namespace halvenmark {

namespace {

std::string latin1_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // Under ISO 8859-1 each byte from 0x80 up is its own code point and needs two UTF-8
            // bytes: 0xE9 becomes 0xC3 0xA9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Far deeper than any nickname file, far shallower than what overflows the stack.
constexpr size_t deepest_nesting = 256;

std::optional<nlohmann::json> parse(std::string_view text) {
    if (json_nests_deeper_than(text, deepest_nesting)) return std::nullopt;
    // With exceptions turned off, the parser returns a discarded value on bad text instead of
    // throwing.
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

}  // namespace

bool is_nickname_entry(const nlohmann::json& value) {
    return value.is_object() && value.contains("SN") && value["SN"].is_string() &&
           value.contains("Nickname") && value["Nickname"].is_string();
}

loaded_nicknames read_nickname_file(std::string_view file_text) {
    std::optional<nlohmann::json> content = parse(file_text);
    if (!content) content = parse(latin1_to_utf8(file_text));
    if (!content) return {.unreadable = true};

    if (is_nickname_entry(*content)) {
        std::cout << "Nickname file holds a single entry instead of a list; using it" << std::endl;
        return {.entries = nlohmann::json::array({*content})};
    }
    if (!content->is_array()) {
        std::cout << "Nickname file holds no list of entries; starting without nicknames" << std::endl;
        return {.unreadable = true};
    }
    for (const nlohmann::json& value : *content)
        if (!is_nickname_entry(value))
            std::cout << "Keeping nickname entry without text SN and Nickname as it is: " << value.dump()
                      << std::endl;
    return {.entries = std::move(*content)};
}

std::string nickname_file_text(const nlohmann::json& entries) {
    // The replace handler swaps invalid UTF-8 inside strings for U+FFFD instead of throwing while
    // the file is written.
    return entries.dump(2, ' ', true, nlohmann::json::error_handler_t::replace);
}

}  // namespace halvenmark
