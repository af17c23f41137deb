// When the poll runs: at the 5 ms pace while messages wait or one was just applied, asleep
// until its next periodic duty otherwise, and woken at the pace by the director or the
// operator.
#include <QCoreApplication>

#include "window_fixture.h"

namespace halvenmark {
namespace {

class window_poll_test : public window_test {
protected:
    void SetUp() override { window->start_polling(); }
    // Delivers the wake-ups posted to the window, as the event loop would, but runs no timer.
    void run_posted_events() { QCoreApplication::sendPostedEvents(); }
    int next_poll() const { return window->next_poll_in_ms(); }
};

TEST_F(window_poll_test, sleeps_until_the_next_periodic_duty_when_nothing_waits) {
    poll();
    // Nothing ran at start-up time: the dots and the tank update fall due 0.5 s later (a
    // timer this long may be 5 % late, which lets the system bundle wake-ups).
    EXPECT_GT(next_poll(), 400);
    EXPECT_LE(next_poll(), 527);
    time.advance(0.3);
    poll();
    EXPECT_LE(next_poll(), 212) << "the duties keep their times";
}

TEST_F(window_poll_test, a_director_message_wakes_it_and_a_backlog_is_worked_off_at_the_pace) {
    poll();
    ASSERT_GT(next_poll(), 5);
    from_director.push(data_message("add_log_msg", std::string("one")));
    from_director.push(data_message("add_log_msg", std::string("two")));
    run_posted_events();
    EXPECT_LE(next_poll(), 5);
    poll();
    EXPECT_EQ(window->command_display->text(), "one");
    EXPECT_GE(next_poll(), 4) << "the next message waits its 5 ms";
    poll();
    EXPECT_GE(next_poll(), 4) << "one more run after the last message";
    poll();
    EXPECT_GT(next_poll(), 5) << "asleep again";
}

TEST_F(window_poll_test, the_operators_input_wakes_it_at_the_pace) {
    poll();
    ASSERT_GT(next_poll(), 5);
    window->AE_checkbox->set_state(true);
    EXPECT_LE(next_poll(), 5);
    poll();
    EXPECT_EQ(posted_cmds(), (std::vector<std::string>{"enable_debug", "enable_ae"}));
}

TEST_F(window_poll_test, a_closed_window_is_not_woken) {
    window->stop_polling();
    from_director.push(data_message("add_log_msg", std::string("late")));
    run_posted_events();
    EXPECT_EQ(next_poll(), -1);
}

}  // namespace
}  // namespace halvenmark
