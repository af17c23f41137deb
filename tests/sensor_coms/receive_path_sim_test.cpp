// The receive path against simulated sensors whose bytes arrive at the line's speed.
#include <gtest/gtest.h>

#include "link_fixture.h"
#include "sim_bus.h"

namespace halvenmark {
namespace {

class receive_path_on_sim : public testing::link_fixture {
protected:
    sim::device_bus bus{time};

    // Connects to whatever is on the bus and discards the messages the connection posted, so later
    // queue checks start empty.
    std::unique_ptr<sensor> open() {
        auto link = std::make_unique<sensor>(true, context(bus));
        EXPECT_TRUE(link->connected);
        posted();
        return link;
    }
    // Calls report_range_reading up to 500 times and returns the first complete text. saw_partial
    // records whether bytes sat in return_string between calls, meaning a line was handed out only
    // after spanning several reads.
    static std::optional<std::string> next_reading(sensor& link, bool* saw_partial = nullptr) {
        for (int cycle = 0; cycle < 500; ++cycle) {
            if (auto text = link.report_range_reading()) return text;
            if (saw_partial && !link.return_string.empty()) *saw_partial = true;
        }
        return std::nullopt;
    }
    static std::vector<uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }
};

TEST_F(receive_path_on_sim, line_arriving_over_several_calls_is_handed_out_whole) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
    auto link = open();
    bool saw_partial = false;
    for (int line = 0; line < 5; ++line) EXPECT_EQ(next_reading(*link, &saw_partial), "R01500 T80\r");
    EXPECT_TRUE(saw_partial);  // 11 bytes at 9600 baud take longer than one read timeout
}

TEST_F(receive_path_on_sim, envelope_line_is_handed_out_at_its_line_feed) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1", .envelope_samples = 16});
    auto link = open();
    // The A command is acknowledged with OK first; clearing the buffers then drops any partial
    // text so the search starts at a fresh line.
    ASSERT_EQ(link->send_data_chunk("A", "OK"), "OK\r");
    link->clear_software_buffers();
    std::optional<std::string> text;
    // Range lines may still arrive first, so up to ten readings are taken until one starts with A.
    for (int line = 0; line < 10 && !(text && text->front() == 'A'); ++line) text = next_reading(*link);
    ASSERT_TRUE(text.has_value());
    // The A, 32 bytes for the 16 samples, then the closing carriage return and line feed: the
    // carriage return before the line feed does not end the line early.
    EXPECT_EQ(text->size(), 1u + 32u + 2u);
    EXPECT_EQ(text->substr(text->size() - 2), "\r\n");
    EXPECT_EQ(next_reading(*link), "R01500 T80\r");
}

TEST_F(receive_path_on_sim, flood_without_terminator_is_taken_1401_bytes_per_call) {
    auto& device = bus.attach_plain("KD0161 Quillaro", "P1");
    auto link = open();
    device.inject_noise(bytes(std::string(3000, 'x') + "\r"));
    // At 10 bits a byte, 3001 bytes at 9600 baud take about 3.13 s.
    time.sleep(3001 * 10.0 / 9600);  // all of it arrived
    EXPECT_EQ(link->report_range_reading(), std::nullopt);
    // Two calls take 1401 bytes each, 2802 in all; the third gets the last 199, reaches the
    // carriage return and returns all 3001 bytes.
    EXPECT_EQ(link->return_string.size(), 1401u);
    EXPECT_EQ(link->report_range_reading(), std::nullopt);
    EXPECT_EQ(link->return_string.size(), 2802u);
    EXPECT_EQ(link->report_range_reading(), std::string(3000, 'x') + "\r");
}

TEST_F(receive_path_on_sim, lidar_text_of_the_example_frame) {
    bus.attach_lidar({.serial = "L1", .distance_cm = 123, .strength = 4551});
    auto link = open();
    // Distance 123 and strength 4551 read as L0123 then 4551; a second frame gives the same text.
    EXPECT_EQ(next_reading(*link), "L01234551");
    EXPECT_EQ(next_reading(*link), "L01234551");
}

TEST_F(receive_path_on_sim, unplugged_after_r12_and_back_with_yes_drops_the_cut_line) {
    auto& device = bus.attach_plain("KD0161 Quillaro", "P1");
    auto link = open();
    device.inject_noise(bytes("R12"));
    time.sleep(0.01);
    EXPECT_EQ(link->report_range_reading(), std::nullopt);
    bus.unplug("P1");
    bus.plug("P1");
    ask.yes_no_answers = {true};
    // The reconnect prompt shows the cut text R12, and after yes the next line comes out alone,
    // without R12 in front.
    EXPECT_EQ(link->report_range_reading(), std::nullopt);
    ASSERT_EQ(ask.log().size(), 1u);
    const std::string asked = "The sensor was disconnected. \n Would you like to retry?\nR12\n?\n";
    EXPECT_EQ(ask.log()[0].text.substr(0, asked.size()), asked);
    EXPECT_TRUE(link->connected);
    device.inject_noise(bytes("R5678\r"));
    time.sleep(0.01);
    EXPECT_EQ(link->report_range_reading(), "R5678\r");
}

TEST_F(receive_path_on_sim, unplugged_after_r12_with_no_stays_closed) {
    auto& device = bus.attach_plain("KD0161 Quillaro", "P1");
    auto link = open();
    device.inject_noise(bytes("R12"));
    time.sleep(0.01);
    EXPECT_EQ(link->report_range_reading(), std::nullopt);
    bus.unplug("P1");
    bus.plug("P1");
    // No yes answer is queued, so the link closes the device and stays disconnected; a further
    // call returns nothing and asks no second time.
    EXPECT_EQ(link->report_range_reading(), std::nullopt);
    EXPECT_FALSE(link->connected);
    EXPECT_FALSE(device.is_open());
    EXPECT_EQ(link->report_range_reading(), std::nullopt);
    EXPECT_EQ(ask.log().size(), 1u);
}

}  // namespace
}  // namespace halvenmark
