// How bytes reach the host: line speed, read timeouts, waiting counts, purge, wrong rates.
#include <gtest/gtest.h>

#include "sim_test_helpers.h"

namespace halvenmark::sim {
namespace {

using namespace testing;

constexpr double byte_time_9600 = 10.0 / 9600;

struct line_timing : ::testing::Test {
    virtual_clock time;
    device_bus bus{time};
    const double t0 = time.now();
    ultrasonic_device& sensor = bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
};

TEST_F(line_timing, bytes_arrive_one_by_one_at_ten_bits_per_byte) {
    auto device = open_line(bus, "S1", 9600);
    // The first reading starts a line period after the attach: "R01500 T80\r".
    time.advance(0.1 + 5.5 * byte_time_9600 - (time.now() - t0));
    EXPECT_EQ(device->queue_status(), 5u);
    time.advance(6 * byte_time_9600);  // the last one is in
    EXPECT_EQ(device->status().rx_bytes, 11u);
    EXPECT_EQ(drain(*device), "R01500 T80\r");
}

TEST_F(line_timing, a_read_returns_when_the_wanted_bytes_have_arrived) {
    auto device = open_line(bus, "S1", 9600, 1000);
    uint8_t buffer[16];
    ASSERT_EQ(device->read(buffer, 3), 3u);
    EXPECT_NEAR(time.now() - t0, 0.1 + 3 * byte_time_9600, 1e-6);
    EXPECT_EQ(std::string(buffer, buffer + 3), "R01");
}

TEST_F(line_timing, a_read_that_times_out_returns_what_came_after_exactly_the_timeout) {
    auto device = open_line(bus, "S1", 9600, 5);
    uint8_t buffer[64];
    EXPECT_EQ(device->read(buffer, 64), 0u);
    EXPECT_NEAR(time.now() - t0, 0.005, 1e-6);
    time.advance(0.1 - 0.005 - 0.5 * byte_time_9600);  // half a byte time before the line
    EXPECT_EQ(device->read(buffer, 64), 4u);           // 5 ms hold 4.8 byte times
    EXPECT_NEAR(time.now() - t0, 0.1 - 0.5 * byte_time_9600 + 0.005, 1e-6);
}

TEST_F(line_timing, a_read_without_limit_waits_for_every_wanted_byte) {
    auto device = open_line(bus, "S1", 9600, 0);
    uint8_t buffer[22];
    ASSERT_EQ(device->read(buffer, 22), 22u);
    EXPECT_EQ(std::string(buffer, buffer + 22), "R01500 T80\rR01500 T80\r");
    EXPECT_NEAR(time.now() - t0, 0.2 + 11 * byte_time_9600, 1e-6);
}

TEST_F(line_timing, purge_empties_the_receive_queue) {
    auto device = open_line(bus, "S1", 9600);
    time.advance(0.35);
    ASSERT_GT(device->queue_status(), 0u);
    device->purge(d2xx_purge::rx | d2xx_purge::tx);
    EXPECT_EQ(device->queue_status(), 0u);
    EXPECT_EQ(read_after(*device, time, 0.1), "R01500 T80\r");
}

TEST_F(line_timing, a_long_virtual_run_keeps_every_reading) {
    sensor.set_target(target_path::tank(3000, 600, 60, 3));
    auto device = open_line(bus, "S1", 9600);
    size_t lines = 0;
    for (int second = 0; second < 600; ++second) lines += lines_of(read_after(*device, time, 1)).size();
    EXPECT_NEAR(static_cast<double>(lines), 6000, 2);
}

// Garbage bytes have the high bit set: no line end, no letter, no lidar header.
void expect_garbage(const std::string& bytes, size_t about) {
    EXPECT_NEAR(static_cast<double>(bytes.size()), static_cast<double>(about), about * 0.1 + 12.0);
    for (unsigned char c : bytes) ASSERT_GE(c, 0x80);
}

TEST_F(line_timing, a_host_at_another_rate_gets_only_garbage_at_about_the_same_byte_rate) {
    for (uint32_t wrong : {4800u, 19200u, 115200u}) {
        auto device = open_line(bus, "S1", wrong);
        expect_garbage(read_after(*device, time, 1), 110);
        device->close();
    }
}

TEST_F(line_timing, another_line_format_is_garbage_too) {
    auto device = open_line(bus, "S1", 9600);
    device->set_data_characteristics(7, 0, 2);
    expect_garbage(read_after(*device, time, 1), 110);
}

TEST_F(line_timing, the_envelope_slows_the_readings_to_what_the_line_carries) {
    auto device = open_line(bus, "S1", 9600);
    send(*device, "A");
    const auto lines = lines_of(read_after(*device, time, 10));
    size_t envelopes = 0;
    for (const std::string& line : lines) envelopes += line[0] == 'A';
    // 256 samples: 516 bytes and a reading of 11 per ~0.55 s at 9600 baud.
    EXPECT_NEAR(static_cast<double>(envelopes), 10 / ((516 + 11) * byte_time_9600), 1.5);
}

}  // namespace
}  // namespace halvenmark::sim
