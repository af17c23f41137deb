// The simulated FT232R's side of USB/IP, without a kernel: its messages, its divisors and its
// answers to the FTDI driver's control requests.
#include <gtest/gtest.h>

#include "ft232r_control.h"
#include "sim_bus.h"
#include "usbip_wire.h"

namespace halvenmark::sim {
namespace {

TEST(ft232r_rate, the_drivers_divisors_give_the_chips_rates) {
    struct row {
        uint32_t divisor;  // as the kernel's FTDI driver computes it for the rate in the comment
        uint32_t rate;
    };
    const row table[] = {
        {0x4138, 9600},     // 9600: 312 + 4/8 (eighths code 1)
        {0x001A, 115385},   // 115200: 26
        {0x8003, 923077},   // 921600: 3 + 2/8 (code 2)
        {0x1C005, 510638},  // 512000: 5 + 7/8 (code 7, its top bit in the index)
        {0x0004, 750000},   // 750000: 4
        {0x0000, 3000000},  // 3000000: special case of 1
        {0x0001, 2000000},  // 2000000: special case of 1.5
    };
    for (const row& r : table) EXPECT_EQ(ft232r_rate(r.divisor), r.rate) << std::hex << r.divisor;
    EXPECT_EQ(heard_rate(923077, 921600), 921600u);
    EXPECT_EQ(heard_rate(750000, 921600), 750000u);
}

TEST(usbip_wire, a_submitted_control_transfer_is_read_and_its_reply_carries_the_in_data) {
    uint8_t header[usbip::header_size] = {0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0,
                                          0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 18};
    const uint8_t setup[8] = {0x80, 6, 0, 1, 0, 0, 18, 0};
    std::copy(std::begin(setup), std::end(setup), header + 40);
    const usbip::request r = usbip::parse_request(header);
    EXPECT_EQ(r.what, usbip::command::submit);
    EXPECT_EQ(r.seqnum, 7u);
    EXPECT_EQ(r.direction, 1u);
    EXPECT_EQ(r.length, 18);
    EXPECT_EQ(r.data_following(), 0u);
    const usb_setup s = usb_setup::from_bytes(r.setup);
    EXPECT_EQ(s.request, 6);
    EXPECT_EQ(s.value, 0x0100);
    EXPECT_EQ(s.length, 18);

    const uint8_t data[3] = {1, 2, 3};
    const auto reply = usbip::submit_reply(7, 0, 3, data);
    ASSERT_EQ(reply.size(), usbip::header_size + 3);
    EXPECT_EQ(reply[3], 3);   // RET_SUBMIT
    EXPECT_EQ(reply[7], 7);   // its sequence number
    EXPECT_EQ(reply[27], 3);  // actual length
    EXPECT_EQ(reply[50], 3);
}

class ft232r_control_test : public ::testing::Test {
protected:
    virtual_clock time;
    device_bus bus{time};
    lidar_device& lidar = bus.attach_lidar({.serial = "L1", .baud = 921600});
    std::unique_ptr<ftdi_device> line = bus.open_by_serial_number("L1");
    ft232r_control chip{"KD0214 Quillaro", "L1", *line};

    std::optional<std::vector<uint8_t>> ask(uint8_t type, uint8_t request, uint16_t value, uint16_t index,
                                            uint16_t length = 0) {
        return chip.answer({type, request, value, index, length}, lidar.baud());
    }
};

TEST_F(ft232r_control_test, identifies_itself_as_an_ft232r_with_the_sensors_strings) {
    const auto device = ask(0x80, 6, 0x0100, 0, 64);
    ASSERT_TRUE(device);
    ASSERT_EQ(device->size(), 18u);
    EXPECT_EQ((*device)[8], 0x03);  // vendor 0403
    EXPECT_EQ((*device)[9], 0x04);
    EXPECT_EQ((*device)[10], 0x01);  // product 6001
    EXPECT_EQ((*device)[11], 0x60);
    EXPECT_EQ((*device)[13], 0x06);  // bcdDevice 0600
    EXPECT_EQ(ask(0x80, 6, 0x0200, 0, 9)->size(), 9u);
    const auto product = ask(0x80, 6, 0x0302, 0x0409, 255);
    ASSERT_TRUE(product);
    std::string text;
    for (size_t i = 2; i < product->size(); i += 2) text += static_cast<char>((*product)[i]);
    EXPECT_EQ(text, "KD0214 Quillaro");
    EXPECT_FALSE(ask(0x80, 6, 0x0304, 0x0409, 255));  // no such string: stall
    EXPECT_FALSE(ask(0xC0, 0x42, 0, 0, 2));           // unknown vendor request: stall
}

TEST_F(ft232r_control_test, line_requests_reach_the_device_as_the_settings_they_stand_for) {
    EXPECT_TRUE(ask(0x40, 0x03, 0x8003, 0));  // 921600 through its divisor: the device's own
    EXPECT_EQ(lidar.host_baud(), 921600u);
    EXPECT_TRUE(ask(0x40, 0x03, 0x0004, 0));  // 750000: heard as such, garbage to the device
    EXPECT_EQ(lidar.host_baud(), 750000u);
    EXPECT_TRUE(ask(0x40, 0x04, 0x1208, 0));  // 8 bits, even parity, two stop bits
    EXPECT_EQ(lidar.host().parity, 2);
    EXPECT_EQ(lidar.host().stop, 2);
    EXPECT_TRUE(ask(0x40, 0x09, 1, 0));  // the kernel's low-latency flag asks for 1 ms
    EXPECT_EQ(chip.latency_ms(), 1);
    EXPECT_EQ(ask(0xC0, 0x0A, 0, 0, 1), std::vector<uint8_t>{1});
    EXPECT_EQ(ask(0xC0, 0x05, 0, 0, 2)->size(), 2u);
    EXPECT_EQ(ask(0xC0, 0x90, 0, 0x0A, 2), (std::vector<uint8_t>{0, 0}));
}

}  // namespace
}  // namespace halvenmark::sim
