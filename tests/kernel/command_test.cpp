// Command procedures and the lidar's baud scan through the kernel's FTDI driver: the bytes the
// simulated chip gets on its wire, and the rates the driver's divisors give.
#include <gtest/gtest.h>

#include <filesystem>

#include "director.h"
#include "kernel_fixture.h"
#include "scripted_dialogs.h"
#include "sensor.h"
#include "serial_port_driver.h"

namespace halvenmark::testing {
namespace {

class kernel_commands : public kernel_fixture {
protected:
    scripted_dialogs ask;
    message_queue to_ui, from_ui;
    std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "kernel_commands";

    void SetUp() override {
        kernel_fixture::SetUp();
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        kernel_fixture::TearDown();
        std::filesystem::remove_all(folder);
    }
    // The director's cycles for `seconds`, as the program runs them between the operator's commands.
    void run_for(directorClass& director, double seconds) {
        const double end = time.now() + seconds;
        while (time.now() < end) director.read_range();
    }
    std::vector<std::string> log_texts() {
        std::vector<std::string> out;
        while (auto m = to_ui.try_pop())
            if (m->cmd == "add_log_msg") out.push_back(m->get<std::string>("data"));
        return out;
    }
};

TEST_F(kernel_commands, teach_and_the_maximum_range_dialogue_put_their_exact_bytes_on_the_wire) {
    auto& sensor =
        bus.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161C01", .lines_per_second = 20});
    plug_in();
    ASSERT_TRUE(port_of("KD161C01"));
    serial_port_driver driver(listing);
    directorClass director(director_context{to_ui, from_ui, driver, time, ask, (folder / "n.json").string()});
    ASSERT_TRUE(eventually([&] {
        director.read_range();
        return sensor.is_open() && sensor.host_baud() == 9600;
    }));
    // The setup for the model goes out after connecting; the commands come after it.
    run_for(director, 1.0);
    log_texts();
    const size_t setup = sensor.written().size();
    const auto sent_since_setup = [&] {
        const std::vector<uint8_t> all = sensor.written();
        return std::string(all.begin() + static_cast<std::ptrdiff_t>(setup), all.end());
    };

    director.teach_sensor();
    EXPECT_EQ(log_texts().back(), "Teach Complete!\n");
    EXPECT_EQ(sent_since_setup(), "T");

    run_for(director, 0.5);
    EXPECT_TRUE(director.configure_max_range(16500));
    EXPECT_EQ(sent_since_setup(), "TM16500");
    EXPECT_EQ(sensor.max_range(), 16500);
    EXPECT_EQ(log_texts().back(), "Configuration Complete!\n");
}

// The lidar at the last rate of the list: every rate before it goes through the driver's
// divisor and is heard as garbage, 921600 (923077 on the chip) is heard.
TEST_F(kernel_commands, the_lidar_baud_scan_finds_921600_through_the_drivers_divisors) {
    auto& lidar = bus.attach_lidar({.serial = "KD214C01", .baud = 921600});
    plug_in();
    ASSERT_TRUE(port_of("KD214C01"));
    serial_port_driver driver(listing);
    sensor link(true, {driver, time, ask, to_ui});
    EXPECT_TRUE(link.connected);
    EXPECT_EQ(link.detected_baud, 921600u);
    EXPECT_EQ(link.baud_rate, 921600u);
    std::vector<uint32_t> heard;
    for (const auto& call : lidar.calls("baud_rate")) heard.push_back(call.values[0]);
    // What the device heard: the chip's rates, its own once the divisor comes close enough.
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), 921600u);
    EXPECT_NE(std::find(heard.begin(), heard.end(), 510638u), heard.end());  // 512000 on the chip
    std::optional<std::string> reading;
    for (int i = 0; i < 2000 && !reading; ++i) reading = link.report_range_reading();
    EXPECT_EQ(reading, "L01234567");
}

}  // namespace
}  // namespace halvenmark::testing
