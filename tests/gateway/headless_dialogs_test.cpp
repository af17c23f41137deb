/*
 * Tests of headless_dialogs, which answers dialogs when there is no window: a lost-sensor retry
 * question is answered yes after a 3 s wait on the virtual clock, and after shut_down it is
 * answered no at once. Error boxes and other questions become timestamped lines in the printed
 * output and get no agreement. The fixture builds each member from the ones declared before it, so
 * their order must stay.
 */
#include "headless_dialogs.h"

#include <gtest/gtest.h>

#include <sstream>

namespace halvenmark {
namespace {

constexpr double noon = 1706702400.0;  // 31 January 2024, 12:00:00 UTC

class dialogs_without_a_window : public ::testing::Test {
protected:
    virtual_clock time_{noon};
    std::ostringstream printed_;
    line_output out_{printed_, time_};
    sensor_log sensor_{out_};
    headless_dialogs ask_{time_, out_, sensor_};
};

TEST_F(dialogs_without_a_window, the_retry_after_a_lost_sensor_is_answered_yes_after_the_wait) {
    const std::string question =
        "The sensor was disconnected. \n Would you like to retry?\nR12\n?\nFT_Read failed: I/O error (4)";
    EXPECT_TRUE(ask_.ask_yes_no("ERROR", question));
    // The yes comes only after the clock has been moved on by the wait.
    EXPECT_EQ(time_.now(), noon + 3);
    // The log line gives the question's last line as the cause.
    EXPECT_EQ(printed_.str(),
              "2024-01-31T12:00:00.000Z  lost (FT_Read failed: I/O error (4)); trying again in 3 s\n");
    EXPECT_TRUE(ask_.ask_yes_no("ERROR", question));  // every time
    // Once the program ends it is answered at once, and no.
    ask_.shut_down();
    EXPECT_FALSE(ask_.ask_yes_no("ERROR", question));
    // Two waits of 3 s, and none after shut_down, leave the clock at noon + 6.
    EXPECT_EQ(time_.now(), noon + 6);
}

TEST_F(dialogs_without_a_window, error_boxes_become_log_lines_and_nothing_else_is_agreed_to) {
    ask_.error_box("ERROR",
                   "Unable to find any sensors connected to the computer.\nIs there a sensor plugged in?\n");
    EXPECT_FALSE(ask_.ask_yes_no("Warning", "Switch the lidar to I2C?\n"));
    EXPECT_FALSE(ask_.ask_save_file_name(save_file_request{"45322-5_range_history.csv", ".csv", {}}));
    EXPECT_FALSE(ask_.ask_integer("Configure Max Range", "Enter the maximum range"));
    EXPECT_EQ(
        printed_.str(),
        "2024-01-31T12:00:00.000Z ERROR: Unable to find any sensors connected to the computer. / Is there a "
        "sensor plugged in?\n"
        "2024-01-31T12:00:00.000Z Warning: Switch the lidar to I2C? - answered no\n");
    // None of these answers waits, so the clock has not moved.
    EXPECT_EQ(time_.now(), noon);
}

}  // namespace
}  // namespace halvenmark
