#pragma once

#include <functional>
#include <string>

#include "export_file.h"

namespace halvenmark {

// Writes an export to the path the operator named, which `write` fills. A regular file (or
// none yet) is replaced whole: the export goes to a new file beside it that takes its name
// only when complete, with the old file's mode. A character device or a FIFO is written
// through, as the shell's `>` would. A symbolic link is followed, so the link stays and its
// target gets the export. The journal at `journal_path` and its write-ahead log and shared
// memory files are refused, whatever names them. Returns the failure's text, or empty text.
std::string write_output_file(const std::string& path, const std::string& journal_path,
                              const std::function<void(export_file&)>& write);

}  // namespace halvenmark
