/*
 * Checks how the director finds, opens and sets up a simulated sensor, one read_range cycle at a
 * time. A single attached sensor is opened on the first cycle without asking the operator. The
 * next cycle sends the window the model's settings and the title. With no sensor, the operator is
 * prompted with a device list, and later cycles only sleep 0.1 s on the virtual clock until the
 * window answers. Once connected, each reading is posted as add_new_range and also kept in
 * data_to_log.
 */
#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace halvenmark {
namespace {

using connection = testing::sim_fixture;

// The first cycle opens the only sensor and posts just not_lidar and a log line. Model setup waits
// for the second cycle.
TEST_F(connection, one_sensor_connects_without_a_prompt_and_the_next_cycle_sets_up_its_model) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
    start();
    director->read_range();
    EXPECT_TRUE(director->sensor_link->connected);
    EXPECT_EQ(kinds(posted()), (std::vector<std::string>{"not_lidar", "add_log_msg"}));

    director->read_range();
    auto messages = posted();
    const std::vector<std::string> setup = {"set_baud_rate_entry",
                                            "set_lidar_baud_rate_entry",
                                            "set_baud_rate_entry",
                                            "set_lidar_baud_rate_entry",
                                            "set_commandable",
                                            "set_ae_range_offset",
                                            "set_temp_comp_togglable",
                                            "not_lidar",
                                            "not_lidar",
                                            "add_log_msg",
                                            "set_title_bar"};
    ASSERT_GE(messages.size(), setup.size());
    const auto names = kinds(messages);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + static_cast<long>(setup.size())),
              setup);
    // Baud entries carry text, not numbers. The envelope range offset is an int64_t. Index 9 is
    // the second log line, "Connected!".
    EXPECT_EQ(messages[0].get<std::string>("data"), "9600");
    EXPECT_EQ(messages[1].get<std::string>("data"), "115200");
    EXPECT_TRUE(messages[4].get<bool>("data"));
    EXPECT_EQ(messages[5].get<int64_t>("data"), 0);
    EXPECT_TRUE(messages[6].get<bool>("data"));
    EXPECT_EQ(messages[9].get<std::string>("data"), "Connected!\n");
    EXPECT_EQ(messages[10].get<std::string>("data"), "Velmoran Halvenmark V1.2.1 - 0 - KD0161 Quillaro - S1");
    EXPECT_EQ(director->part_number, "KD0161");
    EXPECT_EQ(director->output_digit_count, 5);

    // The same connection name does not set up again.
    director->read_range();
    // Setup is keyed to the connection, so a third cycle on the same link posts no new title.
    for (const auto& m : posted()) EXPECT_NE(m.cmd, "set_title_bar");
}

TEST_F(connection, the_title_carries_the_stored_nickname_and_kd0215_sends_led_before_its_flag) {
    bus.attach_ultrasonic({.part_number = "KD0215", .serial = "S5"});
    start();
    // The nickname is stored before setup, so the title built on the second cycle carries it.
    // sensor_nickname keeps the leading " - " separator.
    director->assign_sensor_nickname("S5", "Silo");
    director->read_range();
    posted();
    director->read_range();
    auto names = kinds(posted());
    auto led = std::find(names.begin(), names.end(), "led");
    ASSERT_NE(led, names.end());
    // For KD0215 the led message comes directly before its not_lidar flag.
    EXPECT_EQ(*(led + 1), "not_lidar");
    EXPECT_EQ(director->sensor_nickname, " - Silo");
}

TEST_F(connection, an_unknown_model_is_run_as_millimetres_at_9600) {
    bus.attach_ultrasonic({.part_number = "XY0001", .serial = "U1"});
    start();
    director->read_range();
    posted();
    director->read_range();
    auto messages = posted();
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[0].cmd, "set_title_bar");
    EXPECT_EQ(messages[0].get<std::string>("data"),
              "Velmoran Halvenmark V1.2.1 - 0 - XY0001 Quillaro - U1 - UNKNOWN SENSOR, ASSUMING MILLIMETERS");
    EXPECT_EQ(messages[1].cmd, "set_baud_rate_entry");
    EXPECT_EQ(messages[1].get<std::string>("data"), "9600");
    EXPECT_EQ(messages[2].cmd, "set_lidar_baud_rate_entry");
    // An unknown part number still gets a 9600 baud entry, a maximum range of 16500 and a
    // whole-number unit ratio of 1. The title warns that millimetres are assumed.
    EXPECT_EQ(director->max_range, 16500);
    EXPECT_EQ(director->unit_ratio, number_value(int64_t{1}));
    EXPECT_FALSE(director->found_match);
    EXPECT_FALSE(director->set_max_range_minimum.has_value());
}

TEST_F(connection, without_a_sensor_the_operator_is_prompted_once_then_the_director_waits) {
    start();
    director->read_range();
    // The first cycle with no sensor posts nothing. The prompt and the empty device list come on a
    // cycle after the clock has moved 2 s.
    EXPECT_TRUE(posted().empty());
    time.advance(2);
    director->read_range();
    auto messages = posted();
    ASSERT_EQ(kinds(messages),
              (std::vector<std::string>{"prompt_for_sensor_selection", "list_of_quillaros"}));
    EXPECT_TRUE(messages[0].get<std::vector<device_record>>("data").empty());
    const double before = time.now();
    // With the prompt outstanding, a cycle posts nothing and sleeps 0.1 s of virtual time; the
    // tolerance covers floating-point error.
    director->read_range();
    EXPECT_TRUE(posted().empty());
    EXPECT_NEAR(time.now() - before, 0.1, 1e-6);

    // A sensor plugged in later shows up in the next list, with its nickname or a blank.
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
    director->assign_sensor_nickname("S1", "Tank");
    time.advance(1.5);
    // A list request is answered with one message holding a device_record per sensor: index,
    // description, serial and nickname.
    from_ui.push(queue_message("request_list_of_quillaros"));
    director->read_range();
    auto list = posted();
    ASSERT_EQ(list.size(), 1u);
    auto devices = list[0].get<std::vector<device_record>>("data");
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0], (device_record{0, "KD0161 Quillaro", "S1", "Tank"}));

    // The operator's choice opens it; the next cycle sets it up.
    from_ui.push(queue_message("sensor_selection_result").with("data", std::string("0 KD0161 Quillaro S1")));
    // The selection text names the index, description and serial separated by spaces. Taking it
    // opens the link and clears awaiting_response.
    director->read_range();
    EXPECT_TRUE(director->sensor_link->connected);
    EXPECT_FALSE(director->awaiting_response);
}

TEST_F(connection, readings_flow_from_the_sensor_to_the_window_and_the_records) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1", .target = sim::target_path::fixed(1500)});
    start_connected();
    // 200 cycles give the fixed 1500 mm target time to report several readings. Each posted range
    // must match an entry in data_to_log.
    for (int i = 0; i < 200; ++i) director->read_range();
    size_t ranges = 0;
    for (const auto& m : posted()) {
        if (m.cmd != "add_new_range") continue;
        ++ranges;
        EXPECT_EQ(m.get<int64_t>("data"), 1500);
    }
    EXPECT_GT(ranges, 3u);
    EXPECT_EQ(director->data_to_log.size(), ranges);
}

TEST_F(connection, a_new_sensor_search_makes_a_link_that_does_not_connect_by_itself) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
    start_connected();
    from_ui.push(queue_message("select_a_new_sensor"));
    director->read_range();
    // select_a_new_sensor leaves a link that is not connected, and the next cycle prompts the
    // operator rather than reconnecting.
    EXPECT_FALSE(director->sensor_link->connected);
    director->read_range();
    EXPECT_EQ(kinds(posted()).front(), "prompt_for_sensor_selection");
}

}  // namespace
}  // namespace halvenmark
