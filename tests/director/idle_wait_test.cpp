// Between cycles a connected director with nothing to do sleeps until the sensor's next
// bytes, a message from the window, or a quarter of a second, on the virtual clock.
#include "sim_fixture.h"

namespace halvenmark::testing {
namespace {

struct idle_wait_test : sim_fixture {
    // Virtual seconds one wait between cycles takes.
    double timed_wait() {
        const double start = time.now();
        director->wait_while_idle();
        return time.now() - start;
    }
};

TEST_F(idle_wait_test, a_silent_sensor_is_waited_for_a_quarter_second_not_a_read_timeout) {
    auto& device = bus.attach_ultrasonic({.serial = "S1"});
    start_connected();
    device.set_silent(true);
    director->read_range();  // takes whatever was already on its way
    EXPECT_NEAR(timed_wait(), 0.25, 1e-6);
}

TEST_F(idle_wait_test, a_streaming_sensor_wakes_the_director_when_its_next_bytes_arrive) {
    bus.attach_ultrasonic({.serial = "S1", .lines_per_second = 10});
    start_connected();
    for (int cycle = 0; cycle < 50; ++cycle) director->read_range();
    const double waited = timed_wait();
    EXPECT_GT(waited, 0.0);
    EXPECT_LT(waited, 0.1) << "the next line is never more than a line period away";
}

TEST_F(idle_wait_test, never_sleeps_with_a_message_waiting_or_without_a_sensor) {
    auto& device = bus.attach_ultrasonic({.serial = "S1"});
    start();
    EXPECT_DOUBLE_EQ(timed_wait(), 0.0) << "no link yet";
    director->read_range();
    director->read_range();
    device.set_silent(true);
    director->read_range();
    from_ui.push(queue_message("teach_sensor"));
    EXPECT_DOUBLE_EQ(timed_wait(), 0.0);
}

}  // namespace
}  // namespace halvenmark::testing
