/*
 * Exercises message_buffer, a queue of outgoing messages with a capacity for readings. push adds a
 * message, take_next hands out the next one with an id, and acknowledge removes it by that id.
 * send_again puts every message that was handed out but not acknowledged back in its place. When
 * the readings exceed the capacity, the oldest reading not handed out is dropped and counted
 * against its serial; info and status are not dropped to make room. A newer info, status or
 * discovery message replaces an older one with the same key that has not been handed out.
 */
#include "message_buffer.h"

#include <gtest/gtest.h>

namespace halvenmark {
namespace {

using topic = outgoing_message::topic;

// The payload is the number n, so tests can read back the order.
outgoing_message reading(int n, const char* serial = "S1") {
    return {serial, topic::reading, std::to_string(n)};
}

// What the buffer hands out from now on, without acknowledging it.
std::vector<std::string> handed_out(message_buffer& buffer) {
    // Loops until take_next returns nothing; every message it took stays in flight, so a later
    // send_again brings it back.
    std::vector<std::string> out;
    while (auto next = buffer.take_next()) out.push_back(next->message.payload);
    return out;
}

TEST(message_buffer, keeps_messages_until_acknowledged_and_sends_the_rest_again_in_order) {
    message_buffer buffer(100);
    for (int n = 1; n <= 4; ++n) buffer.push(reading(n));
    const auto first = buffer.take_next();
    const auto second = buffer.take_next();
    // Both taken messages count as in flight until they are acknowledged.
    EXPECT_EQ(buffer.in_flight(), 2u);
    buffer.acknowledge(second->id);  // acknowledgements may come out of order
    buffer.acknowledge(second->id);  // and twice
    // Of the four, only message 2 is gone; acknowledging the same id a second time changes
    // nothing.
    EXPECT_EQ(buffer.size(), 3u);
    buffer.send_again();  // the connection went
    // send_again returns 1 ahead of 3 and 4, which were never taken, so push order is kept.
    EXPECT_EQ(handed_out(buffer), (std::vector<std::string>{"1", "3", "4"}));
    buffer.acknowledge(first->id);
    EXPECT_EQ(buffer.size(), 2u);
}

TEST(message_buffer, a_full_buffer_drops_the_oldest_reading_and_counts_it_for_its_sensor) {
    message_buffer buffer(3);
    buffer.push({"S1", topic::info, "info"});
    buffer.push({"S1", topic::status, "online"});
    for (int n = 1; n <= 5; ++n) buffer.push(reading(n));
    buffer.push(reading(6, "S2"));
    // Capacity 3 with six readings: S1's 1, 2 and 3 gave way to 4, 5 and S2's 6, so three drops
    // are counted for S1 and none for S2.
    EXPECT_EQ(buffer.dropped("S1"), 3u);
    EXPECT_EQ(buffer.dropped("S2"), 0u);
    EXPECT_EQ(buffer.readings(), 3u);
    // Info and status are never dropped to make room.
    EXPECT_EQ(handed_out(buffer), (std::vector<std::string>{"info", "online", "4", "5", "6"}));
}

TEST(message_buffer, acknowledged_readings_make_room_for_as_many_new_ones) {
    message_buffer buffer(2);
    for (int round = 0; round < 3; ++round) {
        buffer.push(reading(1));
        buffer.push(reading(2));
        while (const auto next = buffer.take_next()) buffer.acknowledge(next->id);
    }
    // All six readings were acknowledged, so none take up capacity, and the next two fit without a
    // drop.
    EXPECT_EQ(buffer.readings(), 0u);
    buffer.push(reading(3));
    buffer.push(reading(4));
    EXPECT_EQ(buffer.dropped("S1"), 0u);
    EXPECT_EQ(handed_out(buffer), (std::vector<std::string>{"3", "4"}));
}

TEST(message_buffer, keeps_only_the_newest_retained_message_of_a_topic_not_handed_out_yet) {
    const std::string range = "ha/sensor/halvenmark_S1/range/config";
    message_buffer buffer(10);
    buffer.push({"S1", topic::info, "info 1"});
    buffer.push({"S1", topic::status, "online 1"});
    buffer.take_next();  // info 1 is with the broker
    buffer.push(reading(1));
    buffer.push({"S1", topic::status, "offline 1"});
    buffer.push({"S2", topic::status, "online S2"});
    buffer.push({"S1", topic::discovery, "range in mm", range});
    buffer.push({"S1", topic::discovery, "fill", "ha/sensor/halvenmark_S1/fill/config"});
    buffer.push({"S1", topic::info, "info 2"});
    buffer.push({"S1", topic::status, "online 2"});
    buffer.push({"S1", topic::discovery, "range in inches", range});
    // info 1 is in flight and stays out. online 1 gave way to offline 1 and then to online 2, and
    // range in mm gave way to range in inches. Each replacement takes the later push's place,
    // which puts online 2 after info 2. S2's status has its own key and stays.
    EXPECT_EQ(handed_out(buffer),
              (std::vector<std::string>{"1", "online S2", "fill", "info 2", "online 2", "range in inches"}));
    buffer.send_again();  // what was handed out goes again, in its place
    // info 1 was handed out before everything else, so it comes first again.
    EXPECT_EQ(handed_out(buffer).front(), "info 1");
}

TEST(message_buffer, a_sensor_that_comes_and_goes_while_the_broker_is_away_adds_nothing) {
    message_buffer buffer(100);
    for (int n = 0; n < 1000; ++n) {
        buffer.push({"S1", topic::info, "info"});
        buffer.push({"S1", topic::discovery, "range", "ha/sensor/halvenmark_S1/range/config"});
        buffer.push({"S1", topic::status, "online"});
        buffer.push({"S1", topic::status, "offline"});
    }
    // Of 4000 pushes, one of each key remains, each the last one pushed; offline replaced online,
    // so it comes last.
    EXPECT_EQ(handed_out(buffer), (std::vector<std::string>{"info", "range", "offline"}));
}

TEST(message_buffer, never_drops_a_reading_handed_out_which_may_still_arrive) {
    message_buffer buffer(2);
    buffer.push(reading(1));
    buffer.push(reading(2));
    handed_out(buffer);  // both with the broker
    buffer.push(reading(3));
    EXPECT_EQ(buffer.dropped("S1"), 0u);
    // Capacity 2 with both readings in flight: 3 is kept over capacity rather than dropping a
    // reading that may already be with the broker.
    EXPECT_EQ(buffer.in_flight(), 2u);
    buffer.push(reading(4));  // 3 was not handed out: it gives way
    EXPECT_EQ(buffer.dropped("S1"), 1u);
    // 3 is the only reading not handed out, so it is the one dropped. 1 and 2 stay in flight and
    // are not handed out again.
    EXPECT_EQ(handed_out(buffer), (std::vector<std::string>{"4"}));
}

TEST(message_buffer, counts_each_dropped_reading_against_the_sensor_it_came_from) {
    message_buffer buffer(2);
    buffer.push(reading(1, "S2"));
    buffer.push(reading(2, "S1"));
    buffer.push(reading(3, "S1"));  // drops S2's
    buffer.push(reading(4, "S2"));  // drops S1's 2
    buffer.push(reading(5, "S2"));  // drops S1's 3
    // Each drop takes the oldest reading of any sensor, not the oldest of the sensor that pushed.
    EXPECT_EQ(buffer.dropped("S1"), 2u);
    EXPECT_EQ(buffer.dropped("S2"), 1u);
    EXPECT_EQ(handed_out(buffer), (std::vector<std::string>{"4", "5"}));
}

TEST(message_buffer, drops_a_reading_not_yet_handed_out_before_one_that_may_still_arrive) {
    message_buffer buffer(2);
    buffer.push(reading(1));
    buffer.push(reading(2));
    buffer.take_next();  // 1 is with the broker
    buffer.push(reading(3));
    // With 1 in flight and 2 waiting, pushing 3 drops 2, the oldest reading not handed out.
    EXPECT_EQ(handed_out(buffer), (std::vector<std::string>{"3"}));
    buffer.send_again();
    // send_again puts 1 back ahead of 3, in push order.
    EXPECT_EQ(handed_out(buffer), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(buffer.dropped("S1"), 1u);
}

}  // namespace
}  // namespace halvenmark
