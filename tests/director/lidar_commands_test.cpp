/*
 * Checks how the director turns lidar command messages into bytes on the wire and into messages
 * for the UI. It compares the simulated lidar's write log with expected frames and reads what the
 * director posts. The fixture attaches one simulated lidar and connects the director in its
 * constructor, so every test starts with a live link. written_by returns only the bytes caused by
 * one dispatch, and ranges_after runs read cycles and keeps the range reports. One standalone test
 * uses an ultrasonic sensor instead and checks that none of these commands reach it.
 */
#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace halvenmark {
namespace {

using frame = std::vector<uint8_t>;

// wiper_open and wiper_close bracket every wiper command in the table below, and save follows each
// frame-rate, baud and reset frame.
const frame wiper_open = {0xAA, 0x55, 0xF0, 0x00, 0x01, 0x00, 0x00, 0x02};
const frame wiper_close = {0xAA, 0x55, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x02};
const frame save = {0x5A, 0x04, 0x11, 0x6F};

// Concatenates frames in order so a transcript of several writes can be compared with the device's
// single flat write log; an empty list gives an empty frame.
frame joined(std::vector<frame> frames) {
    frame all;
    for (const frame& f : frames) all.insert(all.end(), f.begin(), f.end());
    return all;
}

struct lidar_commands : testing::sim_fixture {
    // Member initialisers run before the constructor body, so the lidar is on the bus before
    // start_connected opens a link to it.
    sim::lidar_device& lidar = bus.attach_lidar({.serial = "L1"});
    lidar_commands() {
        start_connected();
        // Every lidar test depends on the director having identified the connected device by this
        // part number.
        EXPECT_EQ(director->part_number, "KD0214");
    }
    // The bytes written to the lidar while the message is dispatched.
    frame written_by(const queue_message& message) {
        // The device's write log grows over the whole test, so its length is recorded before the
        // dispatch and only the later bytes are returned.
        const size_t before = lidar.written().size();
        director->dispatch(message);
        frame all = lidar.written();
        // The cast is there because iterator arithmetic takes a signed difference.
        return frame(all.begin() + static_cast<long>(before), all.end());
    }
    std::vector<queue_message> ranges_after(int cycles) {
        std::vector<queue_message> out;
        for (int i = 0; i < cycles; ++i) director->read_range();
        // Messages of other kinds posted during the cycles are dropped.
        for (auto& m : posted())
            if (m.cmd == "add_new_range") out.push_back(std::move(m));
        return out;
    }
};

// Rows are dispatched in order to the same connected lidar. The zero frame rate and the 65534
// wiper rate exercise the ends of the values the table covers. Trigger is the only row that writes
// a single frame with no save and no wiper bracket.
TEST_F(lidar_commands, every_procedure_writes_its_frames) {
    struct row {
        queue_message message;
        frame expected;
    };
    const row table[] = {
        {queue_message("lidar_frame_rate").with("data", int64_t{250}),
         joined({{0x5A, 0x06, 0x03, 0xFA, 0x00, 0x5D}, save})},
        {queue_message("lidar_frame_rate").with("data", int64_t{0}),
         joined({{0x5A, 0x06, 0x03, 0x00, 0x00, 0x63}, save})},
        {queue_message("lidar_wiper_cycle_rate").with("data", int64_t{300}),
         joined({wiper_open, {0xAA, 0x55, 0xF0, 0x00, 0x01, 0x2C, 0x00, 0xB2}, wiper_close})},
        {queue_message("lidar_wiper_cycle_rate").with("data", int64_t{65534}),
         joined({wiper_open, {0xAA, 0x55, 0xF0, 0x00, 0xFF, 0xFE, 0x00, 0xB2}, wiper_close})},
        {queue_message("lidar_wiper_trips_rate").with("data", int64_t{10}),
         joined({wiper_open, {0xAA, 0x55, 0xF0, 0x00, 0x0A, 0x00, 0x00, 0xB3}, wiper_close})},
        {queue_message("start_wiper"),
         joined({wiper_open, {0xAA, 0x55, 0xF0, 0x00, 0x00, 0x00, 0x00, 0xB0}, wiper_close})},
        {queue_message("trigger"), {0x5A, 0x04, 0x04, 0x62}},
    };
    // Streaming the command name labels which row failed.
    for (const row& r : table) EXPECT_EQ(written_by(r.message), r.expected) << r.message.cmd;
}

TEST_F(lidar_commands, a_frame_rate_is_reported_saved_and_clears_the_history) {
    // Called first so the later call sees only the messages caused by this dispatch.
    posted();
    written_by(queue_message("lidar_frame_rate").with("data", int64_t{250}));
    auto messages = posted();
    // The order matters: the new rate is reported first, then the log is cleared, then the note is
    // logged.
    EXPECT_EQ(kinds(messages), (std::vector<std::string>{"frame_rate_change", "clear_log", "add_log_msg"}));
    EXPECT_EQ(messages[0].get<int64_t>("data"), 250);
    EXPECT_EQ(messages[2].get<std::string>("data"), "History Cleared\n");
    EXPECT_EQ(lidar.frame_rate(), 250u);
}

TEST_F(lidar_commands, the_i2c_question_sends_the_switch_only_on_yes) {
    // With no yes answer queued in the scripted dialogs, the question is not answered yes and
    // nothing is written, but the warning is still shown.
    EXPECT_TRUE(written_by(queue_message("I2C_mode")).empty());
    auto asked = ask.log().back();
    EXPECT_EQ(asked.kind, "yes_no");
    EXPECT_EQ(asked.title, "\n");
    EXPECT_EQ(asked.text,
              "\xE2\x9A\xA0\xEF\xB8\x8F Warning \n Once changed to I2C, Halvenmark cannot get the data \n Or "
              "can bring "
              "back to UART mode \n Do you want to proceed?");
    // Queues one yes, consumed by the next yes/no question, so the second dispatch sends the
    // switch.
    ask.yes_no_answers.push_back(true);
    EXPECT_EQ(written_by(queue_message("I2C_mode")), (frame{0x5A, 0x05, 0x0A, 0x01, 0x6A}));
    EXPECT_TRUE(lidar.in_i2c_mode());
}

TEST_F(lidar_commands, after_a_baud_change_readings_go_on_at_the_new_rate) {
    // The director records the new rate, both the device and the host side switch to it, and the
    // link stays open. Readings over 300 cycles show that data still arrives at the new rate.
    EXPECT_EQ(written_by(queue_message("manual_lidar_baud_rate").with("data", int64_t{921600})),
              joined({{0x5A, 0x08, 0x06, 0x00, 0x10, 0x0E, 0x00, 0x86}, save}));
    EXPECT_EQ(director->most_recent_lidar_baud_rate, 921600);
    EXPECT_EQ(lidar.baud(), 921600u);
    EXPECT_TRUE(director->sensor_link->connected);
    EXPECT_EQ(lidar.host_baud(), 921600u);
    auto ranges = ranges_after(300);
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(ranges.back().get<int64_t>("data"), 1230);
}

TEST_F(lidar_commands, a_factory_reset_closes_the_link_and_the_next_opening_talks_at_115200) {
    // Raising the baud first checks that the reset brings the device back to 115200 and that the
    // director does not reopen at the rate it recorded.
    written_by(queue_message("manual_lidar_baud_rate").with("data", int64_t{921600}));
    posted();
    EXPECT_EQ(written_by(queue_message("factory_reset")), joined({{0x5A, 0x04, 0x10, 0x6E}, save}));
    EXPECT_FALSE(director->sensor_link->connected);
    EXPECT_EQ(log_texts(posted()), (std::vector<std::string>{"History Cleared\n"}));
    EXPECT_EQ(lidar.baud(), 115200u);

    // With the link closed, the next cycle asks the operator to pick a sensor; the answer pushed
    // below is picked up on the following cycle, which reconnects.
    director->read_range();
    EXPECT_EQ(kinds(posted()).front(), "prompt_for_sensor_selection");
    from_ui.push(queue_message("sensor_selection_result").with("data", std::string("0 KD0214 Quillaro L1")));
    director->read_range();
    EXPECT_TRUE(director->sensor_link->connected);
    EXPECT_FALSE(ranges_after(300).empty());
    EXPECT_EQ(lidar.host_baud(), 115200u);
}

TEST_F(lidar_commands, a_write_to_an_unplugged_lidar_is_reported_and_the_operator_is_asked_for_a_sensor) {
    // Unplugging the device makes the next write fail. The failure is logged once, the link is
    // closed, and the following cycle falls back to the sensor prompt.
    bus.unplug("L1");
    posted();
    director->dispatch(queue_message("start_wiper"));
    EXPECT_EQ(log_texts(posted()), (std::vector<std::string>{"Lidar Command Failed!\n"}));
    EXPECT_FALSE(director->sensor_link->connected);
    director->read_range();
    EXPECT_EQ(kinds(posted()).front(), "prompt_for_sensor_selection");
}

// Built without the fixture, because the fixture always attaches a lidar. The queued yes answer
// and two read cycles bring up the ultrasonic link. Every lidar command is then dispatched,
// including the I2C question that could consume that yes, and the sensor must receive no bytes and
// stay connected.
TEST(lidar_commands_for_others, an_ultrasonic_sensor_gets_no_lidar_frames) {
    virtual_clock time;
    sim::device_bus bus(time);
    auto& sensor = bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
    message_queue to_ui, from_ui;
    testing::scripted_dialogs ask;
    ask.yes_no_answers.push_back(true);
    directorClass d(director_context{to_ui, from_ui, bus, time, ask, "/nonexistent/n.json"});
    d.read_range();
    d.read_range();
    for (const char* kind : {"start_wiper", "trigger", "factory_reset", "I2C_mode"})
        d.dispatch(queue_message(kind));
    d.dispatch(queue_message("lidar_frame_rate").with("data", int64_t{250}));
    d.dispatch(queue_message("manual_lidar_baud_rate").with("data", int64_t{921600}));
    EXPECT_TRUE(sensor.written().empty());
    EXPECT_TRUE(d.sensor_link->connected);
}

}  // namespace
}  // namespace halvenmark
