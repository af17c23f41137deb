#pragma once

#include "command_line.h"

namespace halvenmark {

// The program on a recorded session of the journal (--replay) instead of a sensor: in the
// window, or headless with --headless, nothing journalled and nothing published. A session that
// cannot be replayed is said in one line on standard error, with exit status 1.
int run_replay(int argc, char** argv, const program_options& options);

}  // namespace halvenmark
