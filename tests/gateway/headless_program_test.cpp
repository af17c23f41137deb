// Headless mode as a service runs it: the built program on the simulated sensors, stopped by
// a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <nlohmann/json.hpp>

#include "program_fixture.h"

namespace halvenmark::testing {
namespace {

// The sensor reached through the simulated D2XX library, and through the kernel serial
// backend on the same simulated sensors served on pseudo-terminals.
class headless_program : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(driver, headless_program, ::testing::Values("d2xx", "serial"));

TEST_P(headless_program, unplugged_and_plugged_in_again_it_reconnects_by_itself_and_sigterm_ends_it_cleanly) {
    program_run run(std::string("replug_") + GetParam());
    // Unplugged after 2 s, back 2 s later: before the link's retry 3 s after the loss.
    run.start(
        {"--headless", "--sensor", "KD161H01", "--simulate", "--driver", GetParam()},
        tank_scenario("KD161H01", R"({"at_s": 2, "unplug": "KD161H01"}, {"at_s": 4, "plug": "KD161H01"})"));
    ASSERT_TRUE(run.wait_for_output("KD161H01 connected: ")) << run.output();
    ASSERT_TRUE(run.wait_for_output("KD161H01 lost (")) << run.output();
    ASSERT_TRUE(run.wait_for_output("KD161H01 back")) << run.output();
    const size_t back = run.reading_lines();
    ASSERT_TRUE(run.wait_for([&] { return run.reading_lines() >= back + 10; }, 30)) << run.output();

    EXPECT_EQ(run.stop(SIGTERM), 0) << run.output();
    EXPECT_EQ(run.count("ending on Terminated"), 1u);
    EXPECT_EQ(run.integrity(), "ok");
    // Every reading printed is in the journal, and the other way round.
    EXPECT_EQ(run.journalled_readings().size(), run.reading_lines());
    journal_reader journal(run.journal_path());
    for (const session_summary& session : journal.sessions()) EXPECT_TRUE(session.ended) << session.id;
}

// A silent sensor held the program for about 105 s after SIGTERM: the director was inside the
// exchanges of the envelope's switch command that the connection brings, and systemd would
// have killed it after 30 s with the session unfinished.
TEST_P(headless_program, sigterm_during_the_command_exchanges_with_a_silent_sensor_ends_it_promptly) {
    program_run run(std::string("silent_") + GetParam());
    run.start({"--headless", "--sensor", "KD161S01", "--simulate", "--driver", GetParam()},
              R"({"devices": [{"type": "ultrasonic", "part_number": "KD0161", "serial": "KD161S01",
                               "silent": true}]})");
    ASSERT_TRUE(run.wait_for_output("KD161S01 connected: ")) << run.output();
    std::this_thread::sleep_for(std::chrono::seconds(2));  // well into the exchanges' 110 s

    EXPECT_EQ(run.stop(SIGTERM, 10), 0) << run.output();
    EXPECT_EQ(run.count("ending on Terminated"), 1u) << run.output();
    journal_reader journal(run.journal_path());
    const std::vector<session_summary> sessions = journal.sessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_TRUE(sessions.front().ended);
}

TEST(headless_program_output, json_lines_in_the_unit_asked_for_and_sigint_ends_it_as_sigterm_does) {
    program_run run("jsonl");
    run.start({"--headless", "--sensor=KD161J01", "--simulate", "--output", "jsonl", "--unit", "cm", "--tank",
               "cylinder,height=3000,max-fill=2700"},
              tank_scenario("KD161J01"));
    ASSERT_TRUE(run.wait_for_output("\"sensor\":\"KD161J01\"", 5)) << run.output();
    EXPECT_EQ(run.stop(SIGINT), 0) << run.output();
    int64_t seq = 0;
    for (const std::string& line : run.output_lines()) {
        if (line.empty() || line.front() != '{') continue;
        const nlohmann::json reading = nlohmann::json::parse(line);
        EXPECT_EQ(reading["seq"], ++seq);
        EXPECT_EQ(reading["unit"], "cm");
        EXPECT_TRUE(reading["range"].is_number_float()) << line;
        EXPECT_TRUE(reading["fill_percent"].is_number()) << line;
        EXPECT_TRUE(reading["volume_l"].is_number()) << line;
    }
    EXPECT_EQ(static_cast<size_t>(seq), run.journalled_readings().size());
}

TEST(headless_program_output, sighup_ends_it_as_sigterm_does) {
    program_run run("sighup");
    run.start({"--headless", "--sensor", "KD161K01", "--simulate"}, tank_scenario("KD161K01"));
    ASSERT_TRUE(run.wait_for_output(" mm teach ", 3)) << run.output();
    EXPECT_EQ(run.stop(SIGHUP), 0) << run.output();
    EXPECT_EQ(run.count("ending on Hangup"), 1u) << run.output();
    journal_reader journal(run.journal_path());
    for (const session_summary& session : journal.sessions()) EXPECT_TRUE(session.ended) << session.id;
}

// As `halvenmark --headless ... | head` leaves it: the reader of standard output goes away.
TEST(headless_program_output, a_closed_standard_output_ends_nothing_the_recording_goes_on) {
    program_run run("closed_output");
    const fs::path output = run.folder() / "output.txt";
    ASSERT_EQ(::mkfifo(output.c_str(), 0600), 0);
    run.start({"--headless", "--sensor", "KD161M01", "--simulate"}, tank_scenario("KD161M01"));
    // Opening waits for the program to open its end.
    const int reader = ::open(output.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto lines_read = [&] { return std::count(text.begin(), text.end(), '\n'); };
    while (lines_read() < 5 && std::chrono::steady_clock::now() < deadline) {
        pollfd readable{reader, POLLIN, 0};
        if (::poll(&readable, 1, 1000) <= 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(reader, buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(reader);
    ASSERT_GE(lines_read(), 5) << text;
    const size_t at_close = run.journalled_count();
    EXPECT_TRUE(run.wait_for([&] { return run.journalled_count() >= at_close + 20; }, 30));
    EXPECT_EQ(run.stop(SIGTERM), 0);
    journal_reader journal(run.journal_path());
    for (const session_summary& session : journal.sessions()) EXPECT_TRUE(session.ended) << session.id;
}

}  // namespace
}  // namespace halvenmark::testing
