// How bytes reach the host: line speed, delivery at the latency tick, read timeouts, waiting
// counts, purge, wrong rates.
#include <gtest/gtest.h>

#include <cmath>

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

// Advances the clock to `seconds` after the attach.
void advance_to(virtual_clock& time, double t0, double seconds) { time.advance(seconds - (time.now() - t0)); }

// The first reading "R01500 T80\r" goes out a line period after the attach; the attach time
// is a multiple of every latency period.
TEST_F(line_timing, bytes_become_readable_in_chunks_at_the_latency_tick) {
    struct sample {
        double at;
        uint32_t readable;
    };
    struct case_ {
        uint8_t latency_ms;  // 0: the chip's default
        std::vector<sample> samples;
    };
    const std::vector<case_> cases = {
        // 16 ms: the whole line, done at 0.1115, comes with the tick at 0.112.
        {0, {{0.1 + 5.5 * byte_time_9600, 0}, {0.1119, 0}, {0.1121, 11}}},
        // 2 ms: byte 1 at the tick 0.102, bytes 2 and 3 at 0.104, bytes 4 and 5 at 0.106 ...
        {2, {{0.1019, 0}, {0.1021, 1}, {0.1039, 1}, {0.1041, 3}, {0.1061, 5}, {0.1121, 11}}},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.latency_ms));
        virtual_clock clock;
        device_bus line_bus{clock};
        const double start = clock.now();
        line_bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
        auto device = open_line(line_bus, "S1", 9600);
        if (c.latency_ms != 0) device->set_latency_timer(c.latency_ms);
        for (const sample& s : c.samples) {
            advance_to(clock, start, s.at);
            EXPECT_EQ(device->queue_status(), s.readable) << s.at;
            EXPECT_EQ(device->status().rx_bytes, s.readable) << s.at;
        }
        EXPECT_EQ(drain(*device), "R01500 T80\r");
    }
}

TEST_F(line_timing, a_full_packet_is_readable_before_the_tick) {
    auto& lidar = bus.attach_lidar({.serial = "L1", .silent = true});
    auto device = open_line(bus, "L1", 115200);
    lidar.inject_noise(std::vector<uint8_t>(100, 0x42));
    const double byte_time = 10.0 / 115200;
    advance_to(time, t0, 61.5 * byte_time);
    EXPECT_EQ(device->queue_status(), 0u);
    advance_to(time, t0, 62.5 * byte_time);
    EXPECT_EQ(device->queue_status(), serial_line::packet_size);
    advance_to(time, t0, 0.0159);
    EXPECT_EQ(device->queue_status(), serial_line::packet_size);
    advance_to(time, t0, 0.0161);
    EXPECT_EQ(device->queue_status(), 100u);
}

TEST_F(line_timing, a_read_returns_at_the_delivery_of_the_wanted_bytes) {
    auto device = open_line(bus, "S1", 9600, 1000);
    uint8_t buffer[16];
    ASSERT_EQ(device->read(buffer, 3), 3u);
    EXPECT_NEAR(time.now() - t0, 0.112, 1e-6);
    EXPECT_EQ(std::string(buffer, buffer + 3), "R01");
}

TEST_F(line_timing, a_read_that_times_out_returns_what_was_delivered_within_exactly_the_timeout) {
    auto device = open_line(bus, "S1", 9600, 5);
    device->set_latency_timer(2);
    uint8_t buffer[64];
    EXPECT_EQ(device->read(buffer, 64), 0u);
    EXPECT_NEAR(time.now() - t0, 0.005, 1e-6);
    advance_to(time, t0, 0.0995);
    EXPECT_EQ(device->read(buffer, 64), 3u);  // the ticks at 0.102 and 0.104
    EXPECT_NEAR(time.now() - t0, 0.1045, 1e-6);
}

TEST_F(line_timing, a_read_without_limit_waits_for_every_wanted_byte) {
    auto device = open_line(bus, "S1", 9600, 0);
    uint8_t buffer[22];
    ASSERT_EQ(device->read(buffer, 22), 22u);
    EXPECT_EQ(std::string(buffer, buffer + 22), "R01500 T80\rR01500 T80\r");
    EXPECT_NEAR(time.now() - t0, 0.224, 1e-6);  // the second line is done at 0.2115
}

// What the program does: one byte at a time with a short timeout, from a lidar streaming
// 1000 frames a second. The reader sleeps only until the next delivery, once per tick.
TEST_F(line_timing, a_byte_by_byte_reader_wakes_at_the_ticks_not_per_byte) {
    bus.attach_lidar({.serial = "L1", .frame_rate = 1000});
    auto device = open_line(bus, "L1", 115200, 5);
    device->set_latency_timer(2);
    size_t bytes = 0, wakes = 0;
    uint8_t byte;
    while (time.now() - t0 < 0.1) {
        const double before = time.now();
        bytes += device->read(&byte, 1);
        if (time.now() == before) continue;
        ++wakes;
        const double ticks = (time.now() - t0) / 0.002;
        ASSERT_NEAR(ticks, std::round(ticks), 1e-3) << time.now() - t0;
    }
    EXPECT_GT(bytes, 850u);
    EXPECT_LE(wakes, 51u);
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
