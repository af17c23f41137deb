#pragma once

#include <string>
#include <string_view>

#include "nlohmann/json.hpp"

namespace halvenmark {

// The nickname file's content: a JSON array of objects with the texts "SN" and "Nickname"
// (and any further keys, which are kept).

// An element of the list that names a sensor: an object with the texts "SN" and "Nickname".
// Other elements (a hand edit, a number) are kept in their place and written back
// unchanged, but never looked up or changed.
bool is_nickname_entry(const nlohmann::json& value);

struct loaded_nicknames {
    nlohmann::json entries = nlohmann::json::array();  // every element of the file's list, in order
    // Not JSON, or JSON that is no list: nothing of it could be kept, so the file must not
    // simply be written over.
    bool unreadable = false;
};

// A file's text as loaded. A hand-edited file that is not UTF-8 is read as ISO 8859-1, a lone
// entry object is taken as a list of one, and elements that name no sensor are said on
// standard output. Text nested deeper than any nickname file counts as not JSON.
loaded_nicknames read_nickname_file(std::string_view file_text);

// The file's exact form: 2 blanks per level, sorted keys, pure ASCII with \u escapes.
std::string nickname_file_text(const nlohmann::json& entries);

}  // namespace halvenmark
