// The command exchange: on the simulated sensors, and on an in-memory device for answers
// no simulated sensor gives.
#include <gtest/gtest.h>

#include "link_fixture.h"
#include "memory_device.h"
#include "sim_bus.h"

namespace halvenmark {
namespace {

class exchange_on_sim : public testing::link_fixture {
protected:
    sim::device_bus bus{time};

    std::unique_ptr<sensor> open(sim::ultrasonic_config config) {
        bus.attach_ultrasonic(config);
        auto link = std::make_unique<sensor>(true, context(bus));
        EXPECT_TRUE(link->connected);
        posted();
        return link;
    }
};

TEST_F(exchange_on_sim, streaming_sensor_answers_ok) {
    auto link = open({.serial = "S1"});
    auto& device = *bus.find("S1");
    EXPECT_EQ(link->send_data_chunk("D", "OK"), "OK\r");
    EXPECT_EQ(device.written(), std::vector<uint8_t>{'D'});
}

TEST_F(exchange_on_sim, teach_answer_comes_back_whole) {
    auto link = open({.serial = "S1"});
    EXPECT_EQ(link->send_data_chunk("T", "Teach Complete"), "Teach Complete\r");
}

TEST_F(exchange_on_sim, late_answer_is_not_waited_for) {
    auto link = open({.serial = "S1", .teach_delay = 0.9});
    EXPECT_EQ(link->send_data_chunk("T", "Teach Complete"), std::nullopt);
}

TEST_F(exchange_on_sim, silent_sensor_gives_false_after_about_ten_seconds_with_nothing_written) {
    auto link = open({.serial = "S1", .silent = true});
    const double start = time.now();
    EXPECT_EQ(link->send_data_chunk("D", "OK"), std::nullopt);
    EXPECT_NEAR(time.now() - start, 10.0, 0.1);
    EXPECT_TRUE(bus.find("S1")->written().empty());
}

TEST_F(exchange_on_sim, command_without_expected_answer_is_written_after_a_line_end) {
    auto link = open({.serial = "S1"});
    auto& device = *bus.find("S1");
    const double start = time.now();
    EXPECT_EQ(link->send_data_chunk("M"), std::nullopt);
    ASSERT_EQ(device.writes().size(), 1u);
    EXPECT_EQ(device.writes()[0].bytes, std::vector<uint8_t>{'M'});
    EXPECT_NEAR(time.now() - device.writes()[0].time, 0.6, 1e-6);
    EXPECT_GT(device.writes()[0].time, start);
}

TEST_F(exchange_on_sim, closed_link_sends_nothing) {
    bus.attach_ultrasonic({.serial = "S1"});
    bus.attach_ultrasonic({.serial = "S2"});
    sensor link(true, context(bus));
    EXPECT_EQ(link.send_data_chunk("D", "OK"), std::nullopt);
    EXPECT_TRUE(bus.find("S1")->written().empty());
}

// Answers timed on the virtual clock: a range line first, then what follows it.
class exchange_on_memory : public testing::link_fixture {
protected:
    testing::memory_driver driver;
    std::shared_ptr<testing::memory_line> line = driver.attach("KD0161 Quillaro", "S1", &time);
    sensor link{true, context(driver)};

    std::optional<std::string> exchange(const std::string& after_line_end, const std::string& expected) {
        line->queue_at("R1234\r", time.now());
        line->queue_at(after_line_end, time.now() + 0.1);
        return link.send_data_chunk("D", expected);
    }
};

struct answer_case {
    const char* arrives;
    const char* expected;
    std::optional<std::string> result;
};

TEST_F(exchange_on_memory, answer_lines_are_tested_at_each_terminator) {
    const answer_case cases[] = {
        {"R1234\rOK\r", "OK", "OK\r"},
        {"OK", "OK", std::nullopt},  // no terminator before the queue ran dry
        {"Teach Complete!\r", "Teach Complete", "Teach Complete!\r"},
        {"XX\r\nOK\r", "OK", "OK\r"},  // the lone line feed is a line of its own
        {"ok\r", "OK", std::nullopt},
    };
    for (const auto& c : cases) {
        line->taken = line->incoming.size();
        EXPECT_EQ(exchange(c.arrives, c.expected), c.result) << c.arrives;
    }
    EXPECT_EQ(line->written, "DDDDD");
}

// The wait for a line end gives up after 2001 reads, whether they time out on a silent
// sensor (about 10 s) or each bring a byte of a flood without one (at once).
TEST_F(exchange_on_memory, a_flood_without_line_ends_gives_up_after_its_reads_not_its_time) {
    line->queue_at(std::string(2001, 'x') + "\rR1234\r", time.now());
    const double start = time.now();
    EXPECT_EQ(link.send_data_chunk("D", "OK"), std::nullopt);
    EXPECT_LT(time.now() - start, 0.01);
    EXPECT_EQ(line->written, "");
}

// A D2XX library without event notification cannot sleep until bytes come: the wait for a line
// end reads again and again, and still hears the program's end between its reads.
TEST_F(exchange_on_memory, a_device_that_cannot_sleep_gives_up_its_wait_for_a_line_end_at_the_end) {
    end_request end;
    sensor ending_link(false, {driver, time, ask, queue, &end});
    ASSERT_TRUE(ending_link.attempt_connection(0));
    const double start = time.steady();
    time.at(start + 1, [&] { end.request(); });
    EXPECT_THROW(ending_link.send_data_chunk("D", "OK"), end_requested);
    EXPECT_LE(time.steady() - start, 1.01);
    EXPECT_EQ(line->written, "");
}

TEST_F(exchange_on_memory, clear_software_buffers_keeps_frame_and_lidar_bytes) {
    link.return_string = {'R', '1', '2'};
    link.first_char = 'R';
    link.complete_frame = true;
    link.byte_buffer = {0x59};
    link.clear_software_buffers();
    EXPECT_TRUE(link.return_string.empty());
    EXPECT_EQ(link.first_char, std::nullopt);
    EXPECT_TRUE(link.complete_frame);
    EXPECT_EQ(link.byte_buffer, std::vector<uint8_t>{0x59});
}

}  // namespace
}  // namespace halvenmark
