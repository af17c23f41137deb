#pragma once

#include <ostream>
#include <string>

#include "command_line.h"

namespace halvenmark {

// The commands that read the journal at `journal_path` without a window or a driver:
// "sessions" lists its sessions on `out`; "export SESSION" writes one session to the
// --output file or to standard output. Failures are told on `err`. Returns the exit status:
// 0 done, 1 failed, 2 not understood.
int run_journal_command(const program_options& options, const std::string& journal_path, std::ostream& out,
                        std::ostream& err);

}  // namespace halvenmark
