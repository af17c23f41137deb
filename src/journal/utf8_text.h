#pragma once

#include <string_view>

namespace halvenmark {

// True when `bytes` are well-formed UTF-8 without a zero byte: text that any reader shows as
// it stands.
bool is_utf8_text(std::string_view bytes);

}  // namespace halvenmark
