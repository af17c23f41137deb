// The package's udev rule, applied as udevd applies it to the devices the kernel's FTDI driver
// makes: read from the committed rules file, so the tests follow the rule as it is written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "kernel_fixture.h"
#include "udev_rules.h"

namespace halvenmark::testing {
namespace {

using kernel_udev = kernel_fixture;
namespace fs = std::filesystem;

const fs::path rules = HALVENMARK_UDEV_RULES;

fs::path device_of(const std::string& node) {
    return fs::canonical("/sys/class/tty" / fs::path(node).filename());
}

// The USB device a port belongs to: the nearest device up the tree with a vendor id.
fs::path usb_device_above(fs::path device) {
    while (device != "/sys" && !fs::exists(device / "idVendor")) device = device.parent_path();
    return device;
}

// Every program the rules run for `device` on `action`, run as udevd runs them: without a
// shell, with the device's properties as the whole environment, in the root folder.
void run_as_udev(const fs::path& device, const std::string& action) {
    const fs::path output = fs::path(::testing::TempDir()) / "udev_run.log";
    for (const std::string& run : apply_udev_rules(rules, device, action).run) {
        const std::vector<std::string> words = udev_arguments(run);
        ASSERT_FALSE(words.empty());
        child_process program(words[0], {words.begin() + 1, words.end()}, "/",
                              udev_environment(device, action), output, false);
        // udevd ends a program that outlasts the event's time; this one is to end at once.
        const std::optional<int> status = program.wait(30);
        std::stringstream said;
        said << std::ifstream(output).rdbuf();
        EXPECT_EQ(status, 0) << run << ": " << said.str();
    }
}

// Busy threads beside the test, for as long as they live.
class cpu_load {
public:
    explicit cpu_load(int threads) {
        for (int i = 0; i < threads; ++i)
            workers_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~cpu_load() {
        stop_ = true;
        for (std::thread& worker : workers_) worker.join();
    }
    cpu_load(const cpu_load&) = delete;
    cpu_load& operator=(const cpu_load&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> workers_;
};

TEST_F(kernel_udev, the_seat_gets_the_tty_and_the_usb_device_and_a_replayed_event_runs_nothing) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161R01"});
    plug_in();
    const auto port = port_of("KD161R01");
    ASSERT_TRUE(port);
    const fs::path tty = device_of(port->path);
    const fs::path usb = usb_device_above(tty);
    const std::set<std::string> seat = {"uaccess"};
    EXPECT_EQ(apply_udev_rules(rules, tty, "add").tags, seat);
    EXPECT_EQ(apply_udev_rules(rules, usb, "add").tags, seat);
    EXPECT_TRUE(apply_udev_rules(rules, usb, "add").run.empty());
    // A port that is in use keeps its program's settings when events are replayed.
    EXPECT_TRUE(apply_udev_rules(rules, tty, "change").run.empty());
}

// A new port echoes what comes in until a program sets it up, and an ultrasonic sensor takes
// the "R" of its own readings as its reset command. Opening and reading without setting
// anything stands for a program that the load holds up between its open and its first setting.
// The sensor keeps quiet while udevd's program runs: that program's own open has a short window
// of its own before its setting, which no rule can close; the rule closes it for every open after.
TEST_F(kernel_udev, a_new_port_is_raw_without_echo_so_under_load_nothing_the_sensor_sends_comes_back) {
    auto& sensor = bus.attach_ultrasonic(
        {.part_number = "KD0161", .serial = "KD161E01", .lines_per_second = 50, .silent = true});
    plug_in();
    const auto port = port_of("KD161E01");
    ASSERT_TRUE(port);
    run_as_udev(device_of(port->path), "add");
    sensor.set_silent(false);

    std::string heard;
    {
        const cpu_load load(2);
        const int fd = ::open(port->path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0) << port->path;
        eventually(
            [&] {
                char chunk[256];
                const ssize_t n = ::read(fd, chunk, sizeof chunk);
                if (n > 0) heard.append(chunk, static_cast<size_t>(n));
                return std::count_if(heard.begin(), heard.end(),
                                     [](char c) { return c == '\r' || c == '\n'; }) >= 5;
            },
            20);
        ::close(fd);
    }
    EXPECT_NE(heard.find("R01500 T80"), std::string::npos) << heard;
    const std::vector<uint8_t> back = sensor.written();
    EXPECT_EQ(std::string(back.begin(), back.end()), "");
}

}  // namespace
}  // namespace halvenmark::testing
