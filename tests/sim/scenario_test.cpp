// Scenario files: what they attach, and how a bad one is refused.
#include "scenario.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "sim_test_helpers.h"

namespace halvenmark::sim {
namespace {

using namespace testing;
using nlohmann::json;

TEST(scenario, attaches_the_devices_and_schedules_the_events) {
    virtual_clock time;
    device_bus bus{time};
    // A scenario is a "devices" list and an optional "events" list, each event set at a time in
    // seconds.
    load_scenario(bus, json::parse(R"({
        "devices": [
            {"type": "ultrasonic", "part_number": "KD0158", "serial": "U1", "lines_per_second": 20,
             "target": {"script": [{"at_s": 0, "mm": 900}, {"at_s": 1, "mm": 1100}]}},
            {"type": "lidar", "serial": "L1", "baud": 460800, "distance_cm": 77, "description": "KD0214 Glimmeron"},
            {"type": "plain", "serial": "A1"}
        ],
        "events": [{"at_s": 5, "unplug": "U1"}, {"at_s": 8, "plug": "U1"}]
    })"));
    EXPECT_EQ(bus.create_device_info_list(), 3u);
    // The listing follows the order of the "devices" list, and a plain device gets the default
    // description.
    EXPECT_EQ(bus.device_info_detail(0).description, "KD0158 Quillaro");
    EXPECT_EQ(bus.device_info_detail(1).description, "KD0214 Glimmeron");
    EXPECT_EQ(bus.device_info_detail(2).description, "FT232R USB UART");
    EXPECT_EQ(bus.find("L1")->baud(), 460800u);
    auto device = open_line(bus, "U1", 9600);
    // At 20 lines a second, 0.12 s holds two lines, each giving the script's first point of 900
    // mm.
    EXPECT_EQ(read_after(*device, time, 0.12), "R0900 T80\rR0900 T80\r");
    time.advance(1);
    // After a further second the script's second point of 1100 mm holds.
    EXPECT_EQ(lines_of(read_after(*device, time, 0.1)).back(), "R1100 T80\r");
    // By now the clock stands at 0.12 + 1 + 0.1 + 4 = 5.22 s, past the unplug at 5 s; the next 3 s
    // reach 8.22 s, past the plug at 8 s.
    time.advance(4);
    EXPECT_EQ(bus.create_device_info_list(), 2u);
    time.advance(3);
    EXPECT_EQ(bus.create_device_info_list(), 3u);
}

TEST(scenario, a_bad_scenario_is_refused_with_its_reason_and_attaches_nothing) {
    struct row {
        const char* json;
        const char* reason;
    } rows[] = {
        {R"([])", "is not an object"},
        {R"({})", "lacks a \"devices\" list"},
        {R"({"devices": [{"type": "sonar", "serial": "X"}]})", "unknown type \"sonar\""},
        {R"({"devices": [{"type": "plain"}]})", "lacks the field \"serial\""},
        {R"({"devices": [{"type": "lidar", "serial": "L", "baud": "fast"}]})", "\"baud\" of the wrong type"},
        {R"({"devices": [{"type": "lidar", "serial": "L", "colour": 1}]})", "unknown field \"colour\""},
        {R"({"devices": [{"type": "ultrasonic", "serial": "U"}]})", "lacks the field \"part_number\""},
        {R"({"devices": [{"type": "plain", "serial": "A"}, {"type": "plain", "serial": "A"}]})",
         "repeats the serial \"A\""},
        {R"({"devices": [{"type": "ultrasonic", "part_number": "KD0161", "serial": "U", "target": {"far": 1}}]})",
         "devices[0].target has an unknown field \"far\""},
        {R"({"devices": [{"type": "plain", "serial": "A"}], "events": [{"at_s": 1, "unplug": "B"}]})",
         "names the serial \"B\" of no device"},
        {R"({"devices": [{"type": "plain", "serial": "A"}], "events": [{"at_s": 1}]})",
         "exactly one of \"plug\", \"unplug\" and \"set_baud\""},
        {R"({"devices": [{"type": "plain", "serial": "A"}], "events": [{"at_s": 1, "set_baud": "A"}]})",
         "lacks the field \"baud\""},
        {R"({"devices": [{"type": "plain", "serial": "A"}], "events": [{"at_s": 1, "plug": "A", "baud": 9600}]})",
         "has a \"baud\" without \"set_baud\""},
        // found by fuzzing: numbers that a whole-number field cannot hold were converted anyway
        {R"({"devices": [{"type": "lidar", "serial": "L", "frame_rate": -20.5}]})",
         "\"frame_rate\" that is not a whole number from 0 to 4294967295"},
        {R"({"devices": [{"type": "lidar", "serial": "L", "baud": 1e10}]})",
         "\"baud\" that is not a whole number from 1 to 4294967295"},
        {R"({"devices": [{"type": "ultrasonic", "part_number": "KD0161", "serial": "U", "baud": 9600.5}]})",
         "\"baud\" that is not a whole number"},
        {R"({"devices": [{"type": "ultrasonic", "part_number": "KD0161", "serial": "U", "envelope_samples": 5000}]})",
         "\"envelope_samples\" that is not a whole number from 0 to 2046"},
    };
    // Each row gets a fresh bus. Loading must throw a scenario_error whose message contains the
    // row's reason.
    for (const row& r : rows) {
        virtual_clock time;
        device_bus bus{time};
        try {
            load_scenario(bus, json::parse(r.json));
            ADD_FAILURE() << "accepted " << r.json;
        } catch (const scenario_error& error) {
            EXPECT_NE(std::string(error.what()).find(r.reason), std::string::npos) << error.what();
        }
        // Nothing may stay attached, even where valid devices come before the bad one, as in the
        // row with a repeated serial.
        EXPECT_EQ(bus.create_device_info_list(), 0u) << r.json;
    }
}

TEST(scenario, a_device_set_to_another_rate_by_an_event_is_heard_from_then_on) {
    virtual_clock time;
    device_bus bus{time};
    load_scenario(bus, json::parse(R"({
        "devices": [{"type": "ultrasonic", "part_number": "KD0158", "serial": "U1", "baud": 921600}],
        "events": [{"at_s": 1, "set_baud": "U1", "baud": 9600}]
    })"));
    auto device = open_line(bus, "U1", 9600);
    // Until the event at 1 s, the device sends at 921600 to a host listening at 9600, so only
    // garbage arrives.
    const std::string garbage = read_after(*device, time, 0.5);
    EXPECT_FALSE(garbage.empty());
    EXPECT_TRUE(lines_of(garbage).empty());
    // 0.5 + 0.6 = 1.1 s passes the event, and drain drops the garbage still queued before lines
    // are read.
    time.advance(0.6);
    drain(*device);
    EXPECT_EQ(lines_of(read_after(*device, time, 0.25)).back(), "R1500 T80\r");
    EXPECT_EQ(bus.find("U1")->baud(), 9600u);
}

// Found by fuzzing: a path beyond any double's range gave a distance that is no number, and
// converting it to the sensor's reading was undefined.
TEST(scenario, a_target_beyond_all_range_reads_as_nothing_in_view) {
    virtual_clock time;
    device_bus bus{time};
    load_scenario(bus, json::parse(R"({"devices": [
        {"type": "ultrasonic", "part_number": "KD0158", "serial": "U1",
         "target": {"tank": {"empty_mm": -1e308, "full_mm": 1e308, "period_s": 10}}},
        {"type": "lidar", "serial": "L1", "temperature_c": 2147483647,
         "target": {"tank": {"empty_mm": -1e308, "full_mm": 1e308, "period_s": 10}}}
    ]})"));
    auto ultrasonic = open_line(bus, "U1", 9600);
    // A distance that is no number reads as "R6500", which the lidar shows as a distance of FF FF;
    // the oversized temperature_c is accepted on loading.
    EXPECT_EQ(lines_of(read_after(*ultrasonic, time, 0.15)).front(), "R6500 T80\r");
    auto lidar = open_line(bus, "L1", 115200);
    const std::string frame = read_after(*lidar, time, 0.05).substr(0, 4);
    EXPECT_EQ(frame, text({0x59, 0x59, 0xFF, 0xFF}));
}

TEST(scenario, a_file_that_is_missing_or_not_json_is_refused_with_its_name) {
    virtual_clock time;
    device_bus bus{time};
    EXPECT_THROW(load_scenario_file(bus, "/nonexistent/scenario.json"), scenario_error);
    const std::string path = ::testing::TempDir() + "broken_scenario.json";
    // Truncated JSON; the error must name the file's path, and the file is removed afterwards.
    std::ofstream(path) << "{\"devices\": [";
    try {
        load_scenario_file(bus, path);
        ADD_FAILURE();
    } catch (const scenario_error& error) {
        EXPECT_NE(std::string(error.what()).find(path + " is not JSON"), std::string::npos);
    }
    std::remove(path.c_str());
}

TEST(scenario, the_demo_has_a_tank_sensor_a_lidar_and_a_plain_device) {
    virtual_clock time;
    device_bus bus{time};
    attach_demo(bus);
    ASSERT_EQ(bus.create_device_info_list(), 3u);
    EXPECT_EQ(bus.device_info_detail(0).description.substr(0, 6), "KD0161");
    EXPECT_EQ(bus.device_info_detail(1).description.substr(0, 6), "KD0214");
    EXPECT_EQ(bus.device_info_detail(2).description, "FT232R USB UART");
    // The lidar is found through the serial taken from its own listing entry, so the test does not
    // depend on the demo's serial.
    EXPECT_EQ(bus.find(bus.device_info_detail(1).serial)->baud(), 115200u);
}

}  // namespace
}  // namespace halvenmark::sim
