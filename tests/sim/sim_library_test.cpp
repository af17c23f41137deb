// The simulated D2XX library, loaded the way the program loads the real one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "d2xx_library.h"

namespace halvenmark {
namespace {

// SetUpTestSuite runs once before the suite's first test, so each d2xx_library built below reads
// the same scenario; the final 1 overwrites any value already set.
struct sim_library : ::testing::Test {
    static void SetUpTestSuite() {
        setenv("HALVENMARK_SIM_SCENARIO", SIM_TEST_DATA "/library_scenario.json", 1);
    }
};

TEST_F(sim_library, lists_opens_by_serial_and_reads_a_line) {
    d2xx_library library(SIM_LIBRARY_PATH);
    // The scenario must hold three devices: index 1 is the sensor opened below, index 2 has
    // over-long text fields.
    ASSERT_EQ(library.create_device_info_list(), 3u);
    EXPECT_EQ(library.device_info_detail(0).description, "FT232R USB UART");
    const ftdi_device_info sensor = library.device_info_detail(1);
    EXPECT_EQ(sensor.description, "KD0158 Quillaro");
    EXPECT_EQ(sensor.serial, "KD158T01");

    auto device = library.open_by_serial_number(sensor.serial);
    device->set_latency_timer(2);
    device->set_baud_rate(9600);
    device->set_data_characteristics(8, 0, 0);
    device->set_flow_control(0, 0, 0);
    device->set_timeouts(1000, 5);
    device->purge(3);
    // Stops at a carriage return, at any read that does not return one byte, or at 32 bytes, so a
    // stream without terminators cannot keep it reading forever.
    auto read_line = [&] {
        std::string line;
        uint8_t byte = 0;
        while (line.size() < 32 && device->read(&byte, 1) == 1) {
            line += static_cast<char>(byte);
            if (byte == '\r') break;
        }
        return line;
    };
    read_line();  // the purge may have cut into a line
    EXPECT_EQ(read_line(), "R0812 T80\r");
    device->close();
}

TEST_F(sim_library, text_fields_are_cut_to_their_buffers) {
    d2xx_library library(SIM_LIBRARY_PATH);
    ASSERT_EQ(library.create_device_info_list(), 3u);
    const ftdi_device_info long_one = library.device_info_detail(2);
    // Only the first 15 serial characters and the first 63 description characters are expected to
    // survive.
    EXPECT_EQ(long_one.serial, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(long_one.description.size(), 63u);
}

TEST_F(sim_library, an_unknown_serial_is_not_found) {
    d2xx_library library(SIM_LIBRARY_PATH);
    try {
        library.open_by_serial_number("NOPE");
        FAIL() << "opened";
    } catch (const d2xx_error& error) {
        EXPECT_EQ(error.status(), d2xx_status::device_not_found);
    }
}

// Each case runs in a fresh process, since the library reads its scenario once.
TEST(sim_library_scenario, a_scenario_that_cannot_be_used_is_reported_and_attaches_nothing) {
    // The threadsafe style makes each EXPECT_EXIT child run the test binary anew, which gives
    // every case its fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string malformed = ::testing::TempDir() + "sim_library_malformed.json";
    // The temporary stream is flushed and closed at the end of this statement, before any child
    // reads the file.
    std::ofstream(malformed) << R"({"devices": [{"type": "sonar", "serial": "X"}]})";
    const std::pair<std::string, std::string> cases[] = {
        {"/nonexistent/scenario.json", "cannot open /nonexistent/scenario.json"},
        {malformed, "unknown type \"sonar\""},
    };
    for (const auto& [path, reason] : cases) {
        // The child exits 0 only when no device is listed, and EXPECT_EXIT also requires its
        // standard error to match the reason, so an unusable scenario must be reported without
        // ending the process or attaching anything.
        EXPECT_EXIT(
            {
                setenv("HALVENMARK_SIM_SCENARIO", path.c_str(), 1);
                d2xx_library library(SIM_LIBRARY_PATH);
                std::exit(library.create_device_info_list() == 0 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), reason);
    }
}

}  // namespace
}  // namespace halvenmark
