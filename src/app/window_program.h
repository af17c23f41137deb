#pragma once

#include "command_line.h"
#include "qt_dialogs.h"
#include "session_replay.h"
#include "signal_watch.h"

namespace halvenmark {

// The window program once the toolkit has started: the sensors' driver, the journal, the
// broker, the window and the director thread, until the window closes or `endings` sees a
// signal. Returns the exit status: 0 once the window has closed, 1 when the driver could not
// be loaded (after its two error boxes), as headless mode ends then.
int run_window_program(const program_options& options, qt_dialogs& ask, signal_watch& endings);

// The same on a recorded session in place of the driver, with neither journal nor broker: the
// window's title says it is a replay and it starts with the session's unit and tank; standard
// output and the log pane tell the session's end, and the window stays until it is closed.
// Returns 0.
int run_window_replay(session_replay& replay, qt_dialogs& ask, signal_watch& endings);

}  // namespace halvenmark
