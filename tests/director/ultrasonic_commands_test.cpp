/*
 * Runs the director's sensor commands against a simulated ultrasonic sensor. It checks the log
 * messages the commands post and the bytes written to the sensor. Each command clears the log,
 * shows a working text, clears the log again and may then post its outcome. The fixture attaches
 * one sensor and calls start_connected from its constructor, so each test starts with the sensor
 * open and the queue drained.
 */
#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace halvenmark {
namespace {

struct ultrasonic_commands : testing::sim_fixture {
    sim::ultrasonic_device& sensor = bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
    ultrasonic_commands() { start_connected(); }
};

TEST_F(ultrasonic_commands, one_k_answered_ok_shows_working_then_temperature_on) {
    // One 'K' answered at once gives Working..., a clear, then Temperature On.
    director->enable_temperature_compensation();
    auto messages = posted();
    EXPECT_EQ(kinds(messages),
              (std::vector<std::string>{"clear_log", "add_log_msg", "clear_log", "add_log_msg"}));
    EXPECT_EQ(log_texts(messages), (std::vector<std::string>{"Working...\n", "Temperature On\n"}));
    EXPECT_EQ(sensor.written(), std::vector<uint8_t>{'K'});
}

// A sensor that never answers gets eleven 'A' writes. After that, the window is told to go back to
// its range graph before "Failed" is shown.
TEST_F(ultrasonic_commands, a_sensor_that_never_answers_gets_eleven_tries_and_the_window_its_range_view) {
    sensor.set_never_answer(true);
    director->enable_ae();
    auto messages = posted();
    EXPECT_EQ(kinds(messages), (std::vector<std::string>{"clear_log", "add_log_msg", "clear_log",
                                                         "set_graph_mode", "add_log_msg"}));
    EXPECT_EQ(messages[3].get<std::string>("data"), "range");
    EXPECT_EQ(messages[4].get<std::string>("data"), "Failed\n");
    EXPECT_EQ(count_of(sensor.written(), 'A'), 11u);
}

TEST_F(ultrasonic_commands, a_successful_debug_switch_leaves_the_log_empty) {
    director->enable_debug();
    // A debug switch that works ends on the second clear_log and posts no outcome text.
    EXPECT_EQ(kinds(posted()), (std::vector<std::string>{"clear_log", "add_log_msg", "clear_log"}));
    EXPECT_TRUE(sensor.debug_on());
}

// Teach is written once per attempt: the first succeeds, the second is answered 0.8 s late and
// fails, so two 'T' bytes in all.
TEST_F(ultrasonic_commands, teach_is_tried_once_and_a_late_answer_fails_it) {
    director->teach_sensor();
    EXPECT_EQ(log_texts(posted()).back(), "Teach Complete!\n");
    sensor.set_teach_delay(0.8);
    director->teach_sensor();
    auto messages = posted();
    EXPECT_EQ(kinds(messages),
              (std::vector<std::string>{"clear_log", "add_log_msg", "clear_log", "add_log_msg"}));
    EXPECT_EQ(log_texts(messages).back(), "Teach Failed!\n");
    EXPECT_EQ(count_of(sensor.written(), 'T'), 2u);
}

TEST_F(ultrasonic_commands, reset_and_envelope_off_report_their_outcome) {
    director->reset_sensor();
    EXPECT_EQ(log_texts(posted()).back(), "Reset Complete!\n");
    director->ae_data = {1, 2, 3};
    // Turning the envelope off also empties the kept samples.
    director->disable_ae();
    EXPECT_TRUE(director->ae_data.empty());
    EXPECT_EQ(log_texts(posted()).back(), "AE Off\n");
}

TEST_F(ultrasonic_commands, clear_history_forgets_the_records) {
    for (int i = 0; i < 100; ++i) director->read_range();
    ASSERT_FALSE(director->data_to_log.empty());
    posted();
    // A tank_mode message from the window is handled inside the next read_range, and that clears
    // the records.
    from_ui.push(queue_message("tank_mode"));
    director->read_range();
    EXPECT_EQ(log_texts(posted()).front(), "History Cleared\n");
    EXPECT_LE(director->data_to_log.size(), 1u);  // the same cycle may record one new reading
    EXPECT_LE(director->serial_stream_to_log.size(), 1u);
}

}  // namespace
}  // namespace halvenmark
