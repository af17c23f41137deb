/*
 * Checks the lidar frame helpers against fixed bytes. Each frame builder must produce an exact
 * byte sequence. find_valid_lidar_frame must locate the first well-formed frame in a noisy stream,
 * searching from a given start. lidar_text must format a distance and a strength as text.
 */
#include "lidar_frames.h"

#include <gtest/gtest.h>

namespace halvenmark {
namespace {

using bytes = std::vector<uint8_t>;

// One builder's result beside the bytes it must equal; the name is streamed into the failure
// message so a failing row says which builder broke.
struct frame_case {
    const char* name;
    bytes built;
    bytes expected;
};

TEST(lidar_frames, are_built_byte_for_byte) {
    const frame_case cases[] = {
        {"frame rate 250", set_frame_rate_frame(250), {0x5A, 0x06, 0x03, 0xFA, 0x00, 0x5D}},
        {"frame rate 0", set_frame_rate_frame(0), {0x5A, 0x06, 0x03, 0x00, 0x00, 0x63}},
        {"frame rate cut to 16 bits",
         set_frame_rate_frame(0x10000 + 250),
         {0x5A, 0x06, 0x03, 0xFA, 0x00, 0x5D}},
        {"trigger", trigger_frame(), {0x5A, 0x04, 0x04, 0x62}},
        {"baud 460800", set_baud_rate_frame(460800), {0x5A, 0x08, 0x06, 0x00, 0x08, 0x07, 0x00, 0x77}},
        {"baud 921600", set_baud_rate_frame(921600), {0x5A, 0x08, 0x06, 0x00, 0x10, 0x0E, 0x00, 0x86}},
        {"I2C", i2c_mode_frame(), {0x5A, 0x05, 0x0A, 0x01, 0x6A}},
        {"factory reset", factory_reset_frame(), {0x5A, 0x04, 0x10, 0x6E}},
        {"save", save_settings_frame(), {0x5A, 0x04, 0x11, 0x6F}},
        {"wiper opening", wiper_opening_frame(), {0xAA, 0x55, 0xF0, 0x00, 0x01, 0x00, 0x00, 0x02}},
        {"wiper closing", wiper_closing_frame(), {0xAA, 0x55, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x02}},
        {"wiper start", wiper_start_frame(), {0xAA, 0x55, 0xF0, 0x00, 0x00, 0x00, 0x00, 0xB0}},
        {"wiper time 300", wiper_time_frame(300), {0xAA, 0x55, 0xF0, 0x00, 0x01, 0x2C, 0x00, 0xB2}},
        {"wiper time 65534", wiper_time_frame(65534), {0xAA, 0x55, 0xF0, 0x00, 0xFF, 0xFE, 0x00, 0xB2}},
        {"wiper trips 10", wiper_trips_frame(10), {0xAA, 0x55, 0xF0, 0x00, 0x0A, 0x00, 0x00, 0xB3}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.built, c.expected) << c.name;
}

// The good frame starts at index 10, after a stray zero and a same-length frame whose last byte
// fails the check. Cutting the stream's final byte leaves no complete valid frame, and starting
// the search at 11 passes over index 10.
TEST(lidar_frames, valid_frame_is_found_after_noise_and_bad_checksums) {
    const bytes stream = {0x00, 0x59, 0x59, 0x7B, 0x00, 0xC7, 0x11, 0x00, 0x00, 0x06,  // bad checksum
                          0x59, 0x59, 0x7B, 0x00, 0xC7, 0x11, 0x00, 0x00, 0x05};       // good
    EXPECT_EQ(find_valid_lidar_frame(stream), 10u);
    EXPECT_EQ(find_valid_lidar_frame(bytes(stream.begin(), stream.end() - 1)), std::nullopt);
    EXPECT_EQ(find_valid_lidar_frame(stream, 11), std::nullopt);
}

// Distance and strength are each padded to four digits after the L, but a five-digit strength such
// as 65535 is kept whole, not cut.
TEST(lidar_frames, text_pads_to_four_digits) {
    EXPECT_EQ(lidar_text(123, 4567), "L01234567");
    EXPECT_EQ(lidar_text(123, 65535), "L012365535");
    EXPECT_EQ(lidar_text(0, 0), "L00000000");
}

}  // namespace
}  // namespace halvenmark
