// The window program stopped by a signal, as a session's end or `kill` stops it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "program_fixture.h"

namespace halvenmark::testing {
namespace {

// It ends as when the window is closed: the session finished, exit status 0.
TEST(window_program, sigterm_ends_it_as_closing_the_window_does) {
    program_run run("window_sigterm");
    // No display is needed: the window is drawn off screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    run.start({"--simulate"}, tank_scenario("KD161W01"));
    ASSERT_TRUE(run.wait_for([&] { return run.journalled_count() >= 5; }, 30)) << run.output();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.output();
    journal_reader journal(run.journal_path());
    const std::vector<session_summary> sessions = journal.sessions();
    ASSERT_FALSE(sessions.empty());
    for (const session_summary& session : sessions) EXPECT_TRUE(session.ended) << session.id;
}

}  // namespace
}  // namespace halvenmark::testing
