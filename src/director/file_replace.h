#pragma once

#include <string>
#include <string_view>

namespace halvenmark {

// Replaces the file at `path` with `content` so that it is never lost: the content goes to a
// temporary file beside it, which is synced and then renamed over the old one. A crash or a
// full disk on the way leaves the previous file whole. The folder is not created.
// Returns the failure's text, or empty text on success.
std::string replace_file_contents(const std::string& path, std::string_view content);

}  // namespace halvenmark
