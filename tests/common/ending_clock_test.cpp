// The clocks' sleeps that another thread's signal ends: the virtual clock's timed actions stand
// for that thread, the ending clock turns an end request into end_requested.
#include "ending_clock.h"

#include <gtest/gtest.h>

namespace halvenmark {
namespace {

TEST(virtual_clock, runs_an_action_when_the_time_passes_it_and_a_wake_it_signals_ends_the_sleep) {
    virtual_clock time(100);
    wake_signal wake;
    std::vector<double> ran_at;
    time.at(102, [&] { ran_at.push_back(time.steady()); });
    time.at(103, [&] {
        ran_at.push_back(time.steady());
        wake.signal();
    });
    time.sleep(10);  // a plain sleep runs what falls due and goes on to its end
    EXPECT_EQ(ran_at, (std::vector<double>{102, 103}));
    EXPECT_DOUBLE_EQ(time.steady(), 110);

    wake.clear();
    time.at(111, [&] { wake.signal(); });
    time.sleep_unless_woken(wake, 5);
    EXPECT_DOUBLE_EQ(time.steady(), 111) << "woken by the action";
    time.sleep_unless_woken(wake, 5);
    EXPECT_DOUBLE_EQ(time.steady(), 111) << "a pending signal keeps the sleep from starting";
}

TEST(wall_clock, a_pending_signal_ends_a_sleep_at_once) {
    wall_clock time;
    wake_signal wake;
    wake.signal();
    time.sleep_unless_woken(wake, 3600);  // would hold the test for an hour otherwise
    SUCCEED();
}

TEST(ending_clock, sleeps_as_its_clock_until_the_end_is_asked_then_every_sleep_gives_up_there) {
    virtual_clock base(100);
    end_request end;
    ending_clock time(base, end);
    time.sleep(0.6);
    EXPECT_DOUBLE_EQ(time.steady(), 100.6);

    base.at(101, [&] { end.request(); });
    EXPECT_THROW(time.sleep(10), end_requested);
    EXPECT_DOUBLE_EQ(time.steady(), 101);
    EXPECT_THROW(time.sleep(1), end_requested);
    wake_signal other;
    EXPECT_THROW(time.sleep_unless_woken(other, 1), end_requested);
    EXPECT_DOUBLE_EQ(time.steady(), 101);
}

TEST(ending_clock, a_sleep_on_another_signal_still_hears_the_end) {
    virtual_clock base(100);
    end_request end;
    ending_clock time(base, end);
    wake_signal other;
    base.at(100.5, [&] { other.signal(); });
    time.sleep_unless_woken(other, 10);
    EXPECT_DOUBLE_EQ(time.steady(), 100.5);

    other.clear();
    base.at(101, [&] { end.request(); });
    EXPECT_THROW(time.sleep_unless_woken(other, 10), end_requested);
    EXPECT_LE(time.steady(), 101.1);
}

}  // namespace
}  // namespace halvenmark
