/*
 * Checks the queue that carries messages between the director and the window, plus the message and
 * clock types that go with it. Messages leave in push order, and try_pop returns an empty optional
 * instead of blocking. A consumer about to sleep calls wake_on_next_push. That call returns false
 * while a message waits; otherwise it arms the waker for one call at the next push. A push watch
 * first sees every message already waiting, then each later push, and takes nothing from the
 * queue.
 */
#include "message_queue.h"

#include <gtest/gtest.h>

#include <thread>

#include "clock.h"

namespace halvenmark {
namespace {

TEST(message_queue, keeps_order_and_never_waits) {
    message_queue queue;
    EXPECT_FALSE(queue.try_pop().has_value());
    queue.push(queue_message("first").with("data", int64_t{1}));
    queue.push(queue_message("second").with("data", 2.0));
    auto first = queue.try_pop();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->cmd, "first");
    EXPECT_EQ(first->get<int64_t>("data"), 1);
    auto second = queue.try_pop();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->text("data"), "2.0");
    EXPECT_FALSE(queue.try_pop().has_value());
}

// Twenty thousand pushes from a second thread while this thread polls try_pop without sleeping.
// Checking each value against a running count proves both order and that no message is lost or
// doubled.
TEST(message_queue, one_producer_one_consumer_loses_nothing) {
    message_queue queue;
    constexpr int count = 20000;
    std::thread producer([&] {
        for (int i = 0; i < count; ++i) queue.push(queue_message("n").with("data", int64_t{i}));
    });
    int expected = 0;
    while (expected < count) {
        if (auto message = queue.try_pop()) {
            ASSERT_EQ(message->get<int64_t>("data"), expected);
            ++expected;
        }
    }
    producer.join();
}

// A sleeping consumer is woken once per sleep, by the first push after it asked, and never
// sleeps while messages wait.
TEST(message_queue, wakes_a_sleeping_consumer_once_at_the_next_push) {
    message_queue queue;
    int wakes = 0;
    queue.set_waker([&] { ++wakes; });
    queue.push(queue_message("unasked"));
    EXPECT_EQ(wakes, 0);
    // Returns false because "unasked" still sits in the queue, so the consumer must not sleep and
    // no wake is armed.
    EXPECT_FALSE(queue.wake_on_next_push()) << "a message waits";
    queue.try_pop();
    // The queue is now empty, so this arms the waker. Both pushes below follow, yet the count
    // rises by only one.
    EXPECT_TRUE(queue.wake_on_next_push());
    queue.push(queue_message("a"));
    queue.push(queue_message("b"));
    EXPECT_EQ(wakes, 1);
    // With the waker cleared, arming again and pushing calls nothing, so the count stays at one.
    queue.set_waker(nullptr);
    queue.try_pop();
    queue.try_pop();
    EXPECT_TRUE(queue.wake_on_next_push());
    queue.push(queue_message("after the consumer left"));
    EXPECT_EQ(wakes, 1);
}

TEST(queue_message, whole_and_fractional_fields_stay_apart) {
    queue_message m("add_new_range");
    m.with("data", int64_t{1234}).with("other", 1234.0).with("text", std::string("9600"));
    EXPECT_EQ(m.text("data"), "1234");
    EXPECT_EQ(m.text("other"), "1234.0");
    // number widens a whole field to double. get<double> on that same field throws, because
    // int64_t and double are separate alternatives.
    EXPECT_EQ(m.number("data"), 1234.0);
    EXPECT_EQ(m.text("text"), "9600");
    EXPECT_THROW(m.get<double>("data"), std::bad_variant_access);
    EXPECT_THROW(m.get<int64_t>("missing"), std::out_of_range);
}

TEST(virtual_clock, advances_only_by_sleeping) {
    virtual_clock time(100.0);
    EXPECT_EQ(time.now(), 100.0);
    time.sleep(29.5);
    EXPECT_EQ(time.now(), 129.5);
    // A negative sleep leaves the clock unchanged, so the clock never moves backwards.
    time.sleep(-1);
    EXPECT_EQ(time.now(), 129.5);
}

TEST(message_queue, a_push_watch_sees_what_waits_and_then_every_push_before_it_is_taken) {
    message_queue queue;
    queue.push(queue_message("waiting"));
    std::vector<std::string> seen;
    queue.set_push_watch([&](const queue_message& message) { seen.push_back(message.cmd); });
    queue.push(queue_message("pushed"));
    // "waiting" was queued before the watch was set, yet it is reported at once, ahead of
    // "pushed".
    EXPECT_EQ(seen, (std::vector<std::string>{"waiting", "pushed"}));
    EXPECT_EQ(queue.size(), 2u) << "watching takes nothing";
    queue.set_push_watch(nullptr);
    queue.push(queue_message("unwatched"));
    EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace halvenmark
