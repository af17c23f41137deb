#include "replay_clock.h"

#include <gtest/gtest.h>

namespace halvenmark {
namespace {

constexpr double noon = 1706702400.0;

struct replay_clock_test : ::testing::Test {
    virtual_clock pace{5000};
    replay_clock time{pace, noon, noon + 0.25};
};

TEST_F(replay_clock_test, waits_take_the_pace_clock_a_speedth_of_their_length_and_land_exactly) {
    time.set_speed(10);
    time.wait_until(noon + 4.125);
    EXPECT_EQ(time.steady(), noon + 4.125);
    EXPECT_EQ(time.now(), noon + 4.375);
    EXPECT_DOUBLE_EQ(pace.steady(), 5000.4125);
    time.set_speed(0.5);
    time.wait_until(noon + 5.125);
    EXPECT_DOUBLE_EQ(pace.steady(), 5002.4125);
    EXPECT_DOUBLE_EQ(time.steady(), noon + 5.125);
}

// A replay at a hundredth of the pace, the lidar told to reset: its pauses of 1.6 s took
// 160 s, and closing the window waited for them.
TEST_F(replay_clock_test, a_slowed_replay_pauses_the_program_no_longer_than_a_sensor_does) {
    time.set_speed(0.01);
    time.sleep(1.5);
    EXPECT_DOUBLE_EQ(pace.steady(), 5001.5);
    EXPECT_EQ(time.steady(), noon + 1.5);
    time.wait_until(noon + 1.75);
    EXPECT_DOUBLE_EQ(pace.steady(), 5026.5);
    // The session's end during a pause sets the speed for good.
    time.call_at(noon + 2, [&] { time.set_speed(1); });
    time.sleep(1);
    time.wait_until(noon + 3.75);
    EXPECT_DOUBLE_EQ(pace.steady(), 5028.5);
    // At the recorded pace or faster a pause is as slow as the replay.
    time.set_speed(4);
    time.sleep(2);
    EXPECT_DOUBLE_EQ(pace.steady(), 5029);
}

TEST_F(replay_clock_test, a_stamp_shows_a_recorded_arrival_and_a_stamp_back_is_caught_up_without_waiting) {
    time.wait_until(noon + 2);
    time.stamp(noon + 1.5, noon + 7);
    EXPECT_EQ(time.steady(), noon + 1.5);
    EXPECT_EQ(time.now(), noon + 7);
    const double paced = pace.steady();
    time.wait_until(noon + 2);
    EXPECT_EQ(pace.steady(), paced);
    time.wait_until(noon + 3);
    EXPECT_DOUBLE_EQ(pace.steady(), paced + 1);
}

TEST_F(replay_clock_test, a_wake_ends_a_wait_where_the_pace_has_brought_it) {
    wake_signal wake;
    wake.signal();
    time.wait_until(noon + 10, &wake);
    EXPECT_EQ(time.steady(), noon);
    time.sleep_unless_woken(wake, 10);
    EXPECT_EQ(time.steady(), noon);
    wake.clear();
    time.sleep_unless_woken(wake, 10);
    EXPECT_EQ(time.steady(), noon + 10);
}

TEST_F(replay_clock_test, the_alarm_rings_once_at_its_time_during_a_wait_that_passes_it) {
    std::vector<double> rung;
    time.call_at(noon + 3, [&] { rung.push_back(time.steady()); });
    time.wait_until(noon + 2);
    EXPECT_TRUE(rung.empty());
    time.wait_until(noon + 5);
    time.wait_until(noon + 6);
    EXPECT_EQ(rung, std::vector<double>{noon + 3});
    time.call_at(noon + 1, [&] { rung.push_back(time.steady()); });
    EXPECT_EQ(rung, (std::vector<double>{noon + 3, noon + 6}));
}

TEST_F(replay_clock_test, a_replay_held_up_goes_on_at_its_pace_instead_of_hurrying_to_make_up) {
    time.set_speed(2);
    pace.advance(30);  // a dialog held the program
    time.wait_until(noon + 1);
    EXPECT_DOUBLE_EQ(pace.steady(), 5030.5);
    // A little behind is made up.
    pace.advance(replay_clock::catch_up_limit / 2);
    time.wait_until(noon + 2);
    EXPECT_DOUBLE_EQ(pace.steady(), 5031);
}

}  // namespace
}  // namespace halvenmark
