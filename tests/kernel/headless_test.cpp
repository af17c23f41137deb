// The built program in headless mode through the kernel's FTDI driver: connecting, readings
// printed and journalled, and an unplug in the middle of a line.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "kernel_fixture.h"
#include "program_fixture.h"

namespace halvenmark::testing {
namespace {

using kernel_headless = kernel_fixture;

// The program reaches the chips through the machine's own ports, not through a scenario.
const char* const no_scenario = R"({"devices": []})";

std::vector<std::string> journalled_lines(const program_run& run) {
    journal_reader journal(run.journal_path());
    std::vector<std::string> out;
    for (const session_summary& session : journal.sessions()) {
        session_lines lines(journal, session, false);
        while (lines.next()) out.emplace_back(lines.line());
    }
    return out;
}

TEST_F(kernel_headless, connects_sets_the_sensor_up_and_prints_and_journals_its_readings) {
    auto& sensor =
        bus.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161H01", .lines_per_second = 20});
    plug_in();
    ASSERT_TRUE(port_of("KD161H01"));
    program_run run("kernel_headless");
    run.start({"--headless", "--sensor", "KD161H01", "--driver", "serial"}, no_scenario);
    ASSERT_TRUE(run.wait_for_output("KD161H01 connected: ")) << run.output();
    ASSERT_TRUE(run.wait_for([&] { return run.reading_lines() >= 10; }, 30)) << run.output();
    EXPECT_EQ(run.count("Latency timer"), 0u) << run.output();
    EXPECT_EQ(sensor.host_baud(), 9600u);
    EXPECT_EQ(chips->chip("KD161H01").latency_ms(), 2);
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.output();
    EXPECT_EQ(run.integrity(), "ok");
    EXPECT_EQ(run.journalled_readings().size(), run.reading_lines());
}

// The chip goes while a line is half sent; it comes back on another ttyUSB node. The half line
// is recorded nowhere and the readings go on under the same serial number.
TEST_F(kernel_headless, unplugged_in_the_middle_of_a_line_it_is_lost_and_back_without_a_partial_line) {
    auto& sensor =
        bus.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161U01", .lines_per_second = 20});
    plug_in();
    const auto before = port_of("KD161U01");
    ASSERT_TRUE(before);
    program_run run("kernel_unplug");
    run.start({"--headless", "--sensor", "KD161U01", "--driver", "serial"}, no_scenario);
    ASSERT_TRUE(run.wait_for([&] { return run.reading_lines() >= 5; }, 30)) << run.output();

    sensor.set_silent(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sensor.inject_noise({'R', '0', '7', '7'});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    bus.unplug("KD161U01");
    ASSERT_TRUE(run.wait_for_output("KD161U01 lost (")) << run.output();
    // Another chip plugged in meanwhile takes the node the sensor left.
    bus.attach_plain("FT232R USB UART", "A1U00001");
    chips->follow();
    ASSERT_TRUE(port_of("A1U00001"));
    sensor.set_silent(false);
    bus.plug("KD161U01");
    const auto after = port_of("KD161U01");
    ASSERT_TRUE(after);
    EXPECT_NE(after->path, before->path);
    ASSERT_TRUE(run.wait_for_output("KD161U01 back", 1, 30)) << run.output();
    const size_t back = run.reading_lines();
    ASSERT_TRUE(run.wait_for([&] { return run.reading_lines() >= back + 5; }, 30)) << run.output();
    EXPECT_EQ(run.stop(SIGTERM), 0) << run.output();

    for (const std::string& line : journalled_lines(run))
        EXPECT_EQ(line.find("R077"), std::string::npos) << line;
    EXPECT_EQ(run.count("R077"), 0u) << run.output();
    EXPECT_EQ(run.journalled_readings().size(), run.reading_lines());
}

}  // namespace
}  // namespace halvenmark::testing
