/*
 * Checks that journalled sensor text turns back into the bytes a device would have sent.
 * Ultrasonic lines go through latin1_to_utf8 and back through ultrasonic_bytes. Lidar text made by
 * lidar_text becomes a frame through lidar_bytes; the frame must be found valid at offset zero and
 * must decode to the same text. Texts that no frame produces give nothing.
 */
#include "sensor_bytes.h"

#include <gtest/gtest.h>

#include "latin1_text.h"
#include "lidar_frames.h"

namespace halvenmark {
namespace {

TEST(sensor_bytes, an_ultrasonic_line_comes_back_as_the_bytes_the_receive_path_decoded) {
    for (const std::string& bytes : {std::string("R1500 T80\r"), std::string("R\xB5\xFF\x80\r"),
                                     std::string("A 12 \r 13\n"), std::string("\n")})
        EXPECT_EQ(ultrasonic_bytes(latin1_to_utf8(bytes)), bytes);
    // What the receive path cannot have made stays as it is.
    EXPECT_EQ(ultrasonic_bytes("R\xE2\x82\xAC\r"), "R\xE2\x82\xAC\r");
    // A lone two-byte lead followed by a carriage return is returned as it stands, like the
    // three-byte sequence above.
    EXPECT_EQ(ultrasonic_bytes("R\xC3\r"), "R\xC3\r");
}

TEST(sensor_bytes, a_lidar_line_comes_back_as_a_frame_that_gives_the_same_text) {
    const struct {
        uint16_t distance, strength;
    } frames[] = {{123, 4567}, {0, 0}, {12345, 6789}, {1234, 56789}, {65535, 65535}};
    for (const auto& f : frames) {
        const std::string text = lidar_text(f.distance, f.strength);
        const std::optional<std::string> bytes = lidar_bytes(text);
        ASSERT_TRUE(bytes) << text;
        ASSERT_EQ(bytes->size(), lidar_data_frame_size);
        const std::span<const uint8_t> frame(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
        EXPECT_EQ(find_valid_lidar_frame(frame), 0u) << text;
        // Distance and strength are read from bytes 2 to 5 of the frame, low byte first,
        // independently of lidar_bytes.
        const auto distance = static_cast<uint16_t>(frame[2] | frame[3] << 8);
        const auto strength = static_cast<uint16_t>(frame[4] | frame[5] << 8);
        EXPECT_EQ(lidar_text(distance, strength), text);
    }
}

TEST(sensor_bytes, a_text_no_lidar_frame_gives_is_none) {
    for (const char* text : {"", "R1500\r", "L123", "L01230", "L0123x456", "L012345678901", "L99999012345",
                             "L1234 5678", "L+1230456"})
        EXPECT_FALSE(lidar_bytes(text)) << text;
}

}  // namespace
}  // namespace halvenmark
