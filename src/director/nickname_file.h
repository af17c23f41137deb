#pragma once

#include <string>
#include <string_view>

#include "nlohmann/json.hpp"

namespace halvenmark {

// The nickname file's content: a JSON array of objects with the texts "SN" and "Nickname"
// (and any further keys, which are kept).

// The usable entries of a file's text. Text that is not JSON gives none. A hand-edited file
// that is not UTF-8 is read as ISO 8859-1. Entries without the two texts are skipped, a lone
// entry object is taken as a list of one, and what is skipped is said on standard output.
nlohmann::json usable_nickname_entries(std::string_view file_text);

// The file's exact form: 2 blanks per level, sorted keys, pure ASCII with \u escapes.
std::string nickname_file_text(const nlohmann::json& entries);

}  // namespace halvenmark
