#pragma once

#include <ostream>
#include <string>

#include "command_line.h"

namespace halvenmark {

// "plot SESSION": draws a session of the journal at `journal_path`, or the part of it between
// --from and --to, as the window's chart draws it in the history, and writes it to --output as
// PNG or SVG by the file's ending, refusing the journal's own files as export does. Needs a Qt
// application (any platform: nothing is shown). One line on `err` for what is wrong. Returns
// the exit status: 0 done, 1 failed, 2 not understood.
int plot_session(const program_options& options, const std::string& journal_path, std::ostream& err);

// The same as a program of its own: the toolkit started without a display.
int run_plot_command(int argc, char** argv, const program_options& options, const std::string& journal_path);

}  // namespace halvenmark
