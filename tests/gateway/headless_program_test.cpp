// Headless mode as a service runs it: the built program on the simulated sensors, stopped by
// a signal.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace halvenmark::testing
