// The built program replaying a session it recorded before, headless and in the window.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "director_fixture.h"
#include "program_fixture.h"

namespace halvenmark::testing {
namespace {

// The reading lines of the text form, each without its time.
std::vector<std::string> readings(const program_run& run) {
    std::vector<std::string> found;
    for (const std::string& line : run.output_lines())
        if (line.find(" mm teach ") != std::string::npos) found.push_back(line.substr(line.find(' ') + 1));
    return found;
}

std::string journal_files(const program_run& run) {
    // Both the journal and its -wal file are read, because SQLite may keep writes in the
    // write-ahead log before they reach the main file, and a replay must change neither.
    return file_text(run.journal_path()) + "|" + file_text(run.journal_path() + "-wal");
}

class replay_program : public ::testing::Test {
protected:
    // Session 1: a tank sensor recorded headless until 15 readings.
    void SetUp() override {
        run_.start({"--headless", "--sensor", "KD161P01", "--simulate"}, tank_scenario("KD161P01"));
        // Waits up to 30 for at least 15 reading lines before stopping the recording.
        ASSERT_TRUE(run_.wait_for([&] { return run_.reading_lines() >= 15; }, 30)) << run_.output();
        ASSERT_EQ(run_.stop(SIGTERM), 0) << run_.output();
        recorded_ = readings(run_);
        // Taken after the recording has stopped, this is the state every replay test compares
        // against.
        journal_ = journal_files(run_);
    }

    program_run run_{"replay"};
    std::vector<std::string> recorded_;
    std::string journal_;
};

TEST_F(replay_program, headless_it_prints_the_recorded_readings_says_the_end_and_runs_until_signalled) {
    // Speed 4 plays the recording four times as fast.
    run_.start({"--headless", "--replay", "1", "--speed", "4"}, "{}");
    ASSERT_TRUE(run_.wait_for_output("Z End of session 1: nothing more to replay\n")) << run_.output();
    const std::vector<std::string> lines = run_.output_lines();
    ASSERT_FALSE(lines.empty());
    // Headless lines carry a time ending in Z before the text, which is why the expected text
    // starts with "Z "; the window's log lines below have no such prefix.
    EXPECT_NE(lines.front().find("Z Replay of session 1: KD0161 Quillaro KD161P01, at speed 4; nothing is "
                                 "journalled or published"),
              std::string::npos)
        << lines.front();
    EXPECT_EQ(readings(run_), recorded_);
    // wait(0.5) returning false means the program was still running half a second after the end
    // message.
    EXPECT_FALSE(run_.wait(0.5)) << "it stays after the end";
    EXPECT_EQ(run_.stop(SIGTERM), 0) << run_.output();
    // Unchanged journal and log bytes show that the replay wrote nothing.
    EXPECT_EQ(journal_files(run_), journal_);
}

TEST_F(replay_program, in_the_window_it_says_the_replay_first_and_the_end_in_the_log) {
    // No display is needed: the window is drawn off screen.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    run_.start({"--replay", "1", "--speed", "4"}, "{}");
    ASSERT_TRUE(run_.wait_for_output("End of session 1: nothing more to replay\n")) << run_.output();
    EXPECT_EQ(
        run_.output_lines().front(),
        "Replay of session 1: KD0161 Quillaro KD161P01, at speed 4; nothing is journalled or published");
    EXPECT_FALSE(run_.wait(0.5)) << "it stays after the end";
    EXPECT_EQ(run_.stop(SIGTERM), 0) << run_.output();
    EXPECT_EQ(journal_files(run_), journal_);
}

// Status 1 marks a session missing from the journal. Status 2 marks a bad option and adds the
// --help hint line.
TEST_F(replay_program, what_cannot_be_replayed_is_refused_in_one_line) {
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string said;
    } rows[] = {
        {{"--replay", "9"}, 1, "halvenmark: no session 9 in ./Data/journal.sqlite\n"},
        {{"--headless", "--replay", "1", "--speed", "-1"},
         2,
         "halvenmark: --speed needs a number from 0.01 up (2 plays twice as fast, 0.5 half as fast), not "
         "'-1'\nTry 'halvenmark --help'.\n"},
        {{"--replay", "1", "--mqtt", "mqtt://127.0.0.1"},
         2,
         "halvenmark: --replay publishes nothing, so that no recording passes for live readings: leave out "
         "--mqtt\nTry 'halvenmark --help'.\n"},
    };
    for (const auto& r : rows) {
        run_.start(r.arguments, "{}");
        EXPECT_EQ(run_.wait(), r.status) << r.arguments.front();
        EXPECT_EQ(run_.output(), r.said);
    }
    // Moving the journal aside leaves no journal at the usual path, so the replay must fail there.
    std::filesystem::rename(run_.journal_path(), run_.journal_path() + ".elsewhere");
    run_.start({"--headless", "--replay", "1"}, "{}");
    EXPECT_EQ(run_.wait(), 1);
    EXPECT_EQ(run_.output(), "halvenmark: no journal at ./Data/journal.sqlite\n");
}

}  // namespace
}  // namespace halvenmark::testing
