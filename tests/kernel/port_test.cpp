// The serial backend through the kernel's FTDI driver: listing, opening, the latency timer.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "kernel_fixture.h"
#include "serial_port_driver.h"

namespace halvenmark::testing {
namespace {

using kernel_port = kernel_fixture;

std::string text_of(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST_F(kernel_port,
       two_chips_are_listed_by_product_string_and_serial_and_one_opens_while_the_other_stays_untouched) {
    auto& tank =
        bus.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161K01", .lines_per_second = 20});
    auto& lidar = bus.attach_lidar({.serial = "KD214K01"});
    plug_in();
    const auto tank_port = port_of("KD161K01");
    const auto lidar_port = port_of("KD214K01");
    ASSERT_TRUE(tank_port && lidar_port);
    EXPECT_EQ(tank_port->description, "KD0161 Quillaro");
    EXPECT_EQ(lidar_port->description, "KD0214 Quillaro");
    EXPECT_EQ(tank_port->vendor_id, 0x0403);
    EXPECT_EQ(tank_port->product_id, 0x6001);
    EXPECT_NE(tank_port->path, lidar_port->path);
    EXPECT_TRUE(tank_port->path.starts_with("/dev/ttyUSB")) << tank_port->path;

    serial_port_driver driver(listing);
    ASSERT_EQ(driver.create_device_info_list(), 2u);
    auto line = driver.open_by_serial_number("KD161K01");
    line->set_baud_rate(9600);
    line->set_data_characteristics(8, 0, 0);
    line->set_flow_control(0, 0, 0);
    line->set_timeouts(100, 100);
    line->set_latency_timer(2);
    std::vector<uint8_t> got;
    ASSERT_TRUE(eventually([&] {
        uint8_t chunk[256];
        got.insert(got.end(), chunk, chunk + line->read(chunk, sizeof chunk));
        return std::count(got.begin(), got.end(), '\r') >= 3;
    })) << text_of(got);
    const std::string text = text_of(got);
    EXPECT_NE(text.find("\rR"), std::string::npos) << text;
    EXPECT_NE(text.find(" T80\r"), std::string::npos) << text;
    EXPECT_TRUE(tank.is_open());
    EXPECT_EQ(tank.host_baud(), 9600u);
    // The other chip's line was never set up by the host: the driver only touches it on open.
    EXPECT_TRUE(lidar.calls("baud_rate").empty());
    EXPECT_EQ(port_attribute(lidar_port->path, "latency_timer"), "16");
    line->close();
}

TEST_F(kernel_port, the_latency_timer_reads_2_in_sysfs_after_opening_and_the_chip_holds_2) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161L01"});
    plug_in();
    const auto port = port_of("KD161L01");
    ASSERT_TRUE(port);
    EXPECT_EQ(port_attribute(port->path, "latency_timer"), "16");
    serial_port_driver driver(listing);
    driver.create_device_info_list();
    auto line = driver.open_by_serial_number("KD161L01");
    ::testing::internal::CaptureStdout();
    line->set_latency_timer(2);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(port_attribute(port->path, "latency_timer"), "2");
    EXPECT_EQ(chips->chip("KD161L01").latency_ms(), 2);
}

// A scenario's unplug and plug events take the chip off the host's bus and put it back.
TEST_F(kernel_port, scheduled_unplug_and_plug_take_the_port_away_and_bring_it_back) {
    bus.attach_lidar({.serial = "KD214E01"});
    bus.schedule_unplug("KD214E01", bus.now() + 1);
    bus.schedule_plug("KD214E01", bus.now() + 2);
    plug_in();
    ASSERT_TRUE(port_of("KD214E01", 1));
    EXPECT_TRUE(
        eventually([&] { return !chips->chip("KD214E01").attached() && listing.ports().empty(); }, 5));
    EXPECT_TRUE(port_of("KD214E01", 10));
}

// The service's path: an unprivileged user (the unit's own) may not write sysfs, so the kernel's
// low-latency flag must be set instead; the FTDI driver then puts the chip's timer at 1 ms.
TEST_F(kernel_port, an_unprivileged_user_gets_the_low_latency_flag_and_the_chip_1_ms) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161L02"});
    plug_in();
    const auto port = port_of("KD161L02");
    ASSERT_TRUE(port);
    serial_port_driver driver(listing);
    driver.create_device_info_list();
    auto line = driver.open_by_serial_number("KD161L02");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const gid_t nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
            setresuid(nobody, nobody, nobody) != 0)
            _exit(10);
        try {
            line->set_latency_timer(2);
            _exit(0);
        } catch (...) {
            _exit(11);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not drop privileges, 11: refused";
    EXPECT_EQ(port_attribute(port->path, "latency_timer"), "1");
    EXPECT_EQ(chips->chip("KD161L02").latency_ms(), 1);
}

}  // namespace
}  // namespace halvenmark::testing
