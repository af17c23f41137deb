#pragma once

#include <functional>
#include <string>

#include "export_file.h"

namespace halvenmark {

// Writes an export to the path the operator named, which `write` fills. The path is opened
// once and what it leads to decides: a regular file (or none yet) is replaced whole, the
// export going to a new file beside it that takes its name only when complete and synced,
// with the old file's mode; a symbolic link stays and its target gets the export. Anything
// else (a character device, a FIFO) is written through, as the shell's `>` would. A
// descriptor of this process named through /dev/fd, /dev/stdout or /proc/self/fd is written
// through as it stands, appending where it appends, whatever it leads to. The journal at
// `journal_path` and its log, shared-memory and session-lock files are refused, whatever
// names them. Returns the failure's text, or empty text. An exception from `write` leaves
// no new file behind.
std::string write_output_file(const std::string& path, const std::string& journal_path,
                              const std::function<void(export_file&)>& write);

}  // namespace halvenmark
