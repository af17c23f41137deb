#pragma once

#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace halvenmark {

// Writes the new contents of a file to `file`; returns the failure's text, or empty text.
using file_filler = std::function<std::string(std::FILE* file)>;

// Puts a new file in the place of `path` so that the old one is never lost and the new one
// never seen half written: `fill` writes a temporary file beside it, which is synced to disk,
// renamed over the old one, and the folder synced so the new name lasts too. A failure on the
// way (an exception from `fill` included) leaves the previous file whole and removes the
// temporary one. The new file gets `mode`, or without it the mode of any new file (the umask
// applied). The folder is not created. Returns the failure's text, or empty text.
std::string replace_file(const std::string& path, const file_filler& fill,
                         std::optional<mode_t> mode = std::nullopt);

// replace_file with `content` as the new file's.
std::string replace_file_contents(const std::string& path, std::string_view content);

}  // namespace halvenmark
