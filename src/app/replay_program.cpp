/*
 * Starts the program on a recorded session of the default journal instead of a sensor. The replay
 * is opened first, with a wall clock for its pace; failure gives one line on standard error and
 * status 1. Headless, the gateway runs on the replay's driver and clock with its printer as the
 * only sink; otherwise the announcement is printed and the replay goes to the window with the Qt
 * dialogs.
 */
#include "replay_program.h"

#include <QApplication>
#include <iostream>
#include <memory>

#include "gateway.h"
#include "journal.h"
#include "journal_reader.h"
#include "qt_dialogs.h"
#include "session_replay.h"
#include "window_program.h"

namespace halvenmark {

namespace {

constexpr int cannot_replay = 1;

std::unique_ptr<session_replay> open_replay(const program_options& options, clock& pace) {
    // Readability is checked before the replay is built, so its text is what is printed; anything
    // thrown while building is also reduced to one line. Speed defaults to 1.
    std::string failure = journal_unreadable(default_journal_file);
    if (failure.empty()) {
        try {
            return std::make_unique<session_replay>(default_journal_file, *options.replay_session,
                                                    options.replay_speed.value_or(1), pace);
        } catch (const journal_error& error) {
            failure = std::string(default_journal_file) + ": " + error.what();
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }
    std::cerr << "halvenmark: " << failure << std::endl;
    return nullptr;
}

// Headless mode's output, on the replay's clock, with its printer the director's only sink.
int run_headless_replay(const program_options& options, session_replay& replay, signal_watch& endings) {
    line_output out(std::cout, replay.time());
    gateway front(replay_settings(options.headless_mode, replay.session().identity.serial_number,
                                  replay.starting_unit(), replay.starting_tank()),
                  out, replay.time());
    out.log(replay.announcement());
    if (const std::string note = replay.settings_note(); !note.empty()) out.log(note);
    // The end text is taken now, by value; `out` is captured by reference and outlives front.run.
    replay.on_end([&out, text = replay.end_text()] { out.log(text); });
    return front.run(replay.driver(), {&front.printer()}, endings, replay.nickname_file());
}

}  // namespace

int run_replay(int argc, char** argv, const program_options& options) {
    // Before any thread starts: they all leave the ending signals to the watch.
    signal_watch endings;
    wall_clock pace;
    std::unique_ptr<session_replay> replay = open_replay(options, pace);
    if (!replay) return cannot_replay;
    // Headless replay never builds a QApplication.
    if (options.headless) return run_headless_replay(options, *replay, endings);
    // Before the toolkit says anything of its own.
    std::cout << replay->announcement() << std::endl;
    if (const std::string note = replay->settings_note(); !note.empty()) std::cout << note << std::endl;
    QApplication qt(argc, argv);
    // Lives on the stack until the window returns.
    qt_dialogs ask;
    return run_window_replay(*replay, ask, endings);
}

}  // namespace halvenmark
