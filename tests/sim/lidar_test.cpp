// The lidar's data frames and command frames.
#include <gtest/gtest.h>

#include "sim_test_helpers.h"

namespace halvenmark::sim {
namespace {

using namespace testing;

// Checks the lidar's data frames and its command frames. frames_in scans the received bytes for
// 0x59 0x59 headers, checks each nine-byte frame's checksum, and keeps the distance of the last
// good frame. The fixture attaches a lidar, opens its line at 115200 with a 2 ms latency timer,
// and lets tests read over spans of virtual time. Commands are written as frames starting with
// 0x5A, whose second byte is the frame length and whose last byte is the low byte of the sum of
// the bytes before it. Rates are judged by counting frames within a window.
struct frame_count {
    size_t valid = 0;
    size_t headers = 0;  // 59 59 seen, valid or not
    // Read low byte first from bytes 2 and 3 of the frame.
    uint16_t last_distance = 0;
};

frame_count frames_in(const std::string& bytes) {
    frame_count count;
    // Stopping at i + 1 < size keeps the second header byte in bounds.
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (uint8_t(bytes[i]) != 0x59 || uint8_t(bytes[i + 1]) != 0x59) continue;
        ++count.headers;
        // A header too near the end to hold all nine bytes is counted, but it ends the scan.
        if (i + 9 > bytes.size()) break;
        uint8_t sum = 0;
        // The checksum is the low 8 bits of the sum of the first eight bytes; for example,
        // 59+59+7B+00+C7+11+00+00 = 0x205 gives the 0x05 expected below.
        for (size_t k = 0; k < 8; ++k) sum += uint8_t(bytes[i + k]);
        // On a mismatch only this header byte is skipped, so a header lying inside a bad frame can
        // still be found.
        if (sum != uint8_t(bytes[i + 8])) continue;
        ++count.valid;
        count.last_distance = uint8_t(bytes[i + 2]) | uint8_t(bytes[i + 3]) << 8;
        // Together with ++i this moves past all nine bytes, so payload bytes equal to 0x59 are not
        // taken for a header.
        i += 8;
    }
    return count;
}

struct lidar : ::testing::Test {
    virtual_clock time;
    device_bus bus{time};
    lidar_device& sensor = bus.attach_lidar({.serial = "L1"});
    // 115200 is the rate the lidar itself starts at, as the baud test below confirms.
    std::unique_ptr<ftdi_device> device = open_line(bus, "L1", 115200);

    // The latency timer as the program sets it, so the counts below are off by one frame
    // at most at the edges of a window.
    void SetUp() override { device->set_latency_timer(2); }
    frame_count frames_for(double seconds) { return frames_in(read_after(*device, time, seconds)); }
    // Drops what is on its way to the host, bytes still waiting for their packet included.
    void settle() { read_after(*device, time, 0.005); }
};

TEST(lidar_frame, holds_distance_strength_temperature_and_checksum) {
    // The distance 123 is 0x7B and the strength 4551 is 0x11C7, both low byte first, and a
    // temperature of -256 encodes as 0x0000.
    const auto frame = lidar_device::data_frame(123, 4551, -256);
    EXPECT_EQ(std::string(frame.begin(), frame.end()),
              text({0x59, 0x59, 0x7B, 0x00, 0xC7, 0x11, 0x00, 0x00, 0x05}));
    const auto warm = lidar_device::data_frame(0x1234, 0xFFFF, 25);  // temperature (25 + 256) * 8 = 0x08C8
    EXPECT_EQ(std::string(warm.begin(), warm.end()),
              text({0x59, 0x59, 0x34, 0x12, 0xFF, 0xFF, 0xC8, 0x08, 0xC6}));
}

TEST_F(lidar, streams_valid_frames_at_its_frame_rate) {
    EXPECT_EQ(sensor.description(), "KD0214 Quillaro");
    const frame_count count = frames_for(1);
    // The default rate is 100 frames per second, and the 1-frame tolerance covers the window
    // edges.
    EXPECT_NEAR(double(count.valid), 100, 1);
    // Every header found starts a valid frame, so no frame was cut or corrupted on the way.
    EXPECT_EQ(count.valid, count.headers);
    EXPECT_EQ(count.last_distance, 123);
}

TEST_F(lidar, at_another_host_rate_no_header_ever_appears) {
    // About 900 bytes a second is 100 frames of 9 bytes, now heard as garbage; the purge drops
    // what arrived at the rate used before.
    for (uint32_t wrong : {9600u, 57600u, 921600u}) {
        device->set_baud_rate(wrong);
        device->purge(d2xx_purge::rx);
        const std::string bytes = read_after(*device, time, 1);
        EXPECT_NEAR(double(bytes.size()), 900, 20) << wrong;
        EXPECT_EQ(bytes.find('\x59'), std::string::npos) << wrong;
    }
}

TEST_F(lidar, frame_rate_command_takes_effect_at_once) {
    // The rate 250 is 0xFA low byte first, and the checksum works out as 5A+06+03+FA+00 = 0x15D,
    // whose low byte is 5D.
    send(*device, text({0x5A, 0x06, 0x03, 0xFA, 0x00, 0x5D}));  // 250 per second
    // Drops the frames already on the way at the old rate, so that only the new rate is counted.
    settle();
    EXPECT_NEAR(double(frames_for(1).valid), 250, 1);
    send(*device, text({0x5A, 0x06, 0x03, 0x00, 0x00, 0x63}));  // only when triggered
    settle();
    EXPECT_EQ(frames_for(1).headers, 0u);
    EXPECT_EQ(sensor.frame_rate(), 0u);
}

TEST(lidar_trigger, a_trigger_only_lidar_sends_one_frame_per_trigger) {
    virtual_clock time;
    device_bus bus{time};
    bus.attach_lidar({.serial = "L1", .trigger_only = true});
    auto device = open_line(bus, "L1", 115200);
    EXPECT_TRUE(read_after(*device, time, 2).empty());
    send(*device, text({0x5A, 0x04, 0x04, 0x62}));
    EXPECT_EQ(frames_in(read_after(*device, time, 0.2)).valid, 1u);
    // 5A+04+04 = 0x62, so a frame ending in 0x63 is ignored and produces no frame.
    send(*device, text({0x5A, 0x04, 0x04, 0x63}));  // wrong checksum
    EXPECT_TRUE(read_after(*device, time, 0.2).empty());
}

TEST(lidar_never_answers, a_lidar_that_never_answers_ignores_every_command) {
    virtual_clock time;
    device_bus bus{time};
    auto& sensor = bus.attach_lidar({.serial = "L1", .never_answer = true});
    auto device = open_line(bus, "L1", 115200);
    // This is the same frame that switches a normal lidar to I2C below, but here it is neither
    // acted on nor recorded.
    send(*device, text({0x5A, 0x05, 0x0A, 0x01, 0x6A}));
    EXPECT_FALSE(sensor.in_i2c_mode());
    EXPECT_TRUE(sensor.commands().empty());
}

TEST_F(lidar, a_new_baud_rate_holds_only_after_save) {
    send(*device, text({0x5A, 0x08, 0x06, 0x00, 0x10, 0x0E, 0x00, 0x86}));  // 921600
    EXPECT_EQ(sensor.pending_baud(), 921600u);
    EXPECT_EQ(sensor.baud(), 115200u);
    settle();
    // Until a save, the lidar keeps sending at 115200: 100 per second gives 50 frames in 0.5 s.
    EXPECT_NEAR(double(frames_for(0.5).valid), 50, 1);
    send(*device, text({0x5A, 0x04, 0x11, 0x6F}));
    EXPECT_EQ(sensor.baud(), 921600u);
    settle();                                // the frame on the wire at the switch included
    EXPECT_EQ(frames_for(0.5).headers, 0u);  // the host still listens at 115200
    device->set_baud_rate(921600);
    settle();
    EXPECT_NEAR(double(frames_for(0.5).valid), 50, 1);
}

TEST_F(lidar, factory_settings_hold_after_save) {
    send(*device, text({0x5A, 0x06, 0x03, 0xFA, 0x00, 0x5D}));
    send(*device, text({0x5A, 0x08, 0x06, 0x00, 0x08, 0x07, 0x00, 0x77}));  // 460800
    send(*device, text({0x5A, 0x04, 0x11, 0x6F}));
    ASSERT_EQ(sensor.baud(), 460800u);
    device->set_baud_rate(460800);
    // The 0x10 command changes nothing at once: the baud stays 460800 until the next save brings
    // back 115200 and 100 frames per second.
    send(*device, text({0x5A, 0x04, 0x10, 0x6E}));
    EXPECT_EQ(sensor.baud(), 460800u);
    send(*device, text({0x5A, 0x04, 0x11, 0x6F}));
    EXPECT_EQ(sensor.baud(), 115200u);
    EXPECT_EQ(sensor.frame_rate(), 100u);
    // commands() records each command's id byte in the order the commands were received.
    EXPECT_EQ(sensor.commands(), (std::vector<uint8_t>{0x03, 0x06, 0x11, 0x10, 0x11}));
}

TEST_F(lidar, after_the_switch_to_i2c_it_is_silent_until_plugged_in_again) {
    send(*device, text({0x5A, 0x05, 0x0A, 0x01, 0x6A}));
    EXPECT_TRUE(sensor.in_i2c_mode());
    drain(*device);
    EXPECT_TRUE(read_after(*device, time, 1).empty());
    send(*device, text({0x5A, 0x04, 0x04, 0x62}));  // not heard
    EXPECT_TRUE(read_after(*device, time, 1).empty());
    bus.unplug("L1");
    bus.plug("L1");
    // The old handle died with the unplug, so a new one is opened on the re-plugged device.
    device = open_line(bus, "L1", 115200);
    EXPECT_NEAR(double(frames_for(1).valid), 100, 1);
}

TEST_F(lidar, plugging_in_again_restores_the_saved_settings) {
    send(*device, text({0x5A, 0x06, 0x03, 0xFA, 0x00, 0x5D}));  // not saved
    bus.unplug("L1");
    bus.plug("L1");
    // The unsaved rate of 250 is lost when the device is plugged in again.
    EXPECT_EQ(sensor.frame_rate(), 100u);
}

TEST_F(lidar, wiper_frames_are_recorded_and_change_nothing) {
    const std::string wiper_time = text({0xAA, 0x55, 0xF0, 0x00, 0x01, 0x2C, 0x00, 0xB2});
    // Three wiper frames sent in one write are recorded separately, eight bytes each.
    send(*device, text({0xAA, 0x55, 0xF0, 0x00, 0x01, 0x00, 0x00, 0x02}) + wiper_time +
                      text({0xAA, 0x55, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x02}));
    const auto frames = sensor.wiper_frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(std::string(frames[1].begin(), frames[1].end()), wiper_time);
    drain(*device);
    EXPECT_NEAR(double(frames_for(1).valid), 100, 1);
}

TEST_F(lidar, the_distance_follows_its_setting) {
    // drain discards frames that still carry the old distance before the new distance is checked.
    sensor.set_distance_cm(456);
    drain(*device);
    EXPECT_EQ(frames_for(0.1).last_distance, 456);
}

}  // namespace
}  // namespace halvenmark::sim
