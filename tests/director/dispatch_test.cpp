/*
 * Checks how the director handles messages from the window. Each read_range call takes at most one
 * from_ui message, oldest first, and a kind it does not know is taken and dropped. run keeps
 * cycling until end_immediately clears continue_running, leaving any later messages in the queue.
 * A message without its data field does not end run.
 */
#include <gtest/gtest.h>

#include "director.h"
#include "fake_driver.h"
#include "scripted_dialogs.h"

namespace halvenmark {
namespace {

struct director_fixture : ::testing::Test {
    message_queue to_ui;
    message_queue from_ui;
    testing::empty_driver driver;
    virtual_clock time;
    testing::scripted_dialogs ask;
    // The nickname file's folder does not exist. Every test here still builds a director with it,
    // so construction has to cope.
    std::string nickname_file = ::testing::TempDir() + "/no_such_dir/sensor_memory.json";
    directorClass director{director_context{to_ui, from_ui, driver, time, ask, nickname_file}};
};

TEST_F(director_fixture, takes_one_message_per_cycle_in_order) {
    from_ui.push(queue_message("change unit to cm").with("data", std::string("centimeters")));
    from_ui.push(queue_message("change unit to inches").with("data", std::string("inches")));
    // One cycle takes only the first message, so the inches change waits in from_ui. The unit
    // flags switch together: setting cm clears mm, and setting inches clears cm.
    director.read_range();
    EXPECT_EQ(director.range_unit, "centimeters");
    EXPECT_TRUE(director.cm_flag);
    EXPECT_FALSE(director.mm_flag);
    EXPECT_EQ(from_ui.size(), 1u);
    director.read_range();
    EXPECT_EQ(director.range_unit, "inches");
    EXPECT_TRUE(director.in_flag);
    EXPECT_FALSE(director.cm_flag);
}

TEST_F(director_fixture, unknown_kinds_are_taken_and_ignored) {
    from_ui.push(queue_message("no_such_kind").with("data", int64_t{5}));
    director.read_range();
    EXPECT_EQ(from_ui.size(), 0u);
    EXPECT_TRUE(director.continue_running);
    // "millimeter" is the starting unit, and the unknown message leaves it alone.
    EXPECT_EQ(director.range_unit, "millimeter");
}

TEST_F(director_fixture, end_immediately_behind_other_messages_acts_last_and_stops_the_loop) {
    from_ui.push(queue_message("change unit to cm").with("data", std::string("centimeters")));
    from_ui.push(queue_message("end_immediately"));
    from_ui.push(queue_message("change unit to mm").with("data", std::string("millimeters")));
    // run returns once end_immediately is handled. The earlier cm change has taken effect, and the
    // mm change behind it is never taken.
    director.run();
    EXPECT_FALSE(director.continue_running);
    EXPECT_EQ(director.range_unit, "centimeters");
    // The message behind end_immediately was never taken.
    EXPECT_EQ(from_ui.size(), 1u);
}

TEST_F(director_fixture, a_malformed_message_does_not_end_the_thread) {
    // The data field is missing, so a get on it would throw out_of_range. run must survive that
    // and still reach end_immediately.
    from_ui.push(queue_message("change unit to cm"));  // no data field
    from_ui.push(queue_message("end_immediately"));
    director.run();
    EXPECT_FALSE(director.continue_running);
}

}  // namespace
}  // namespace halvenmark
