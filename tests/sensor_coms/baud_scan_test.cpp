// The lidar's baud scan on the simulated bus, and the link following the lidar to a rate
// the program itself gave it.
#include <gtest/gtest.h>

#include "ending_clock.h"
#include "lidar_frames.h"
#include "link_fixture.h"
#include "memory_device.h"
#include "sim_bus.h"

namespace halvenmark {
namespace {

using strings = std::vector<std::string>;

// Expected log lines of a scan, one per rate in the order given; with_trigger selects the wording
// of the triggered pass.
strings trying(const std::vector<uint32_t>& rates, bool with_trigger = false) {
    strings out;
    for (const uint32_t rate : rates)
        out.push_back("add_log_msg:Trying " + std::to_string(rate) +
                      (with_trigger ? " baud with trigger!\n" : " baud!\n"));
    return out;
}

// What a settled scan posts: the rate for both baud entries, then Connected.
strings settled(uint32_t rate) {
    return {"set_baud_rate_entry:" + std::to_string(rate),
            "set_lidar_baud_rate_entry:" + std::to_string(rate), "add_log_msg:Connected!\n"};
}

strings concat(std::initializer_list<strings> parts) {
    strings out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class baud_scan : public testing::link_fixture {
protected:
    sim::device_bus bus{time};

    // The baud rates the host set, in order.
    std::vector<uint32_t> host_rates(const sim::sim_device& device) {
        std::vector<uint32_t> out;
        for (const auto& call : device.calls("baud_rate")) out.push_back(call.values[0]);
        return out;
    }
    std::optional<std::string> next_reading(sensor& link) {
        std::optional<std::string> text;
        // A reading may take several cycles to come, so this polls at most 200 cycles and gives
        // nullopt if none arrives.
        for (int cycle = 0; cycle < 200 && !text; ++cycle) text = link.report_range_reading();
        return text;
    }
};

TEST_F(baud_scan, lidar_at_the_starting_rate_is_found_in_one_step) {
    auto& lidar = bus.attach_lidar({.serial = "L1", .baud = 115200});
    const double start = time.now();
    sensor link(true, context(bus));
    EXPECT_TRUE(link.connected);
    // At its own rate the lidar answers on the first try, in well under a second of virtual time.
    EXPECT_LT(time.now() - start, 1.0);
    EXPECT_EQ(posted_kinds(), concat({{"lidar_flag"}, trying({115200}), settled(115200)}));
    EXPECT_EQ(link.detected_baud, 115200u);
    EXPECT_TRUE(link.baud_scanned);
    EXPECT_EQ(link.baud_rate, 115200u);
    EXPECT_EQ(lidar.host_baud(), 115200u);
    EXPECT_EQ(next_reading(link), "L01234567");
}

TEST_F(baud_scan, lidar_at_460800_is_the_eleventh_rate_of_the_list) {
    auto& lidar = bus.attach_lidar({.serial = "L1", .baud = 460800});
    sensor link(true, context(bus));
    EXPECT_TRUE(link.connected);
    // 115200 is tried first as the starting rate, then the list from 9600, where 115200 appears
    // again. Counting from 9600, 460800 is entry 11 of the list and the twelfth try.
    const std::vector<uint32_t> tried = {115200, 9600,   14400,  19200,  38400,  56000,
                                         57600,  115200, 128000, 230400, 256000, 460800};
    EXPECT_EQ(posted_kinds(), concat({{"lidar_flag"}, trying(tried), settled(460800)}));
    // The scan leaves the device at the starting rate; the connection attempt switches it.
    const auto rates = host_rates(lidar);
    ASSERT_GE(rates.size(), 2u);
    EXPECT_EQ(rates[rates.size() - 2], 115200u);
    EXPECT_EQ(rates.back(), 460800u);
    EXPECT_EQ(link.baud_rate, 460800u);
    EXPECT_EQ(next_reading(link), "L01234567");
}

TEST_F(baud_scan, trigger_only_lidar_is_found_by_the_triggered_pass) {
    auto& lidar = bus.attach_lidar({.serial = "L1", .baud = 38400, .trigger_only = true});
    const double start = time.now();
    sensor link(true, context(bus));
    EXPECT_TRUE(link.connected);
    EXPECT_EQ(link.detected_baud, 38400u);
    // The plain pass fails through the whole of lidar_baud_rates; the triggered pass then tries
    // from 9600 until 38400 answers.
    EXPECT_EQ(posted_kinds(), concat({{"lidar_flag"},
                                      trying({115200}),
                                      trying(lidar_baud_rates),
                                      trying({9600, 14400, 19200, 38400}, true),
                                      settled(38400)}));
    // Both passes together take more than 15 s of virtual time.
    EXPECT_GT(time.now() - start, 15.0);
    const auto trigger = trigger_frame();
    const auto written = lidar.written();
    ASSERT_GE(written.size(), trigger.size());
    // The trigger frame is the last thing written to the lidar.
    EXPECT_TRUE(std::equal(trigger.begin(), trigger.end(), written.end() - 4));
}

TEST_F(baud_scan, reconnect_after_a_scan_does_not_scan_again) {
    auto& lidar = bus.attach_lidar({.serial = "L1", .baud = 460800});
    sensor link(true, context(bus));
    posted();
    // Reconnect opens at the rate the scan found, not the one set here, and posts no scan
    // messages.
    link.baud_rate = 115200;  // as the director sets it from the model catalogue
    EXPECT_TRUE(link.reconnect());
    EXPECT_EQ(posted_kinds(), (strings{"lidar_flag", "add_log_msg:Connected!\n"}));
    EXPECT_EQ(lidar.host_baud(), 460800u);
}

// Before, the link reopened at the rate its old scan had found and heard only garbage.
TEST_F(baud_scan, link_follows_the_lidar_to_a_rate_the_program_set) {
    auto& lidar = bus.attach_lidar({.serial = "L1", .baud = 115200});
    sensor link(true, context(bus));
    // The lidar is switched to 921600 and the setting saved through the link itself.
    link.write_bytes(set_baud_rate_frame(921600));
    link.write_bytes(save_settings_frame());
    time.sleep(0.05);
    // Tells the link the rate now in use, so the reconnect opens at it without scanning.
    link.follow_lidar_baud_rate(921600);
    posted();
    EXPECT_TRUE(link.reconnect());
    EXPECT_EQ(posted_kinds(), (strings{"lidar_flag", "add_log_msg:Connected!\n"}));
    EXPECT_EQ(lidar.baud(), 921600u);
    EXPECT_EQ(lidar.host_baud(), 921600u);
    EXPECT_EQ(next_reading(link), "L01234567");
}

TEST_F(baud_scan, link_follows_the_lidar_back_to_115200_after_a_factory_reset) {
    auto& lidar = bus.attach_lidar({.serial = "L1", .baud = 460800});
    sensor link(true, context(bus));
    link.write_bytes(factory_reset_frame());
    link.write_bytes(save_settings_frame());
    time.sleep(0.6);
    link.disconnect();
    // After the factory reset the link is told to expect 115200 and opens the closed lidar at that
    // rate.
    link.follow_lidar_baud_rate(115200);
    EXPECT_TRUE(link.attempt_connection(0));
    EXPECT_EQ(lidar.host_baud(), 115200u);
    EXPECT_EQ(next_reading(link), "L01234567");
}

// No simulated lidar sends frames with wrong checksums, so an in-memory one does.
TEST(baud_scan_bad_checksums, fall_back_to_115200_after_about_29_seconds) {
    virtual_clock time;
    testing::scripted_dialogs ask;
    message_queue queue;
    testing::memory_driver driver;
    auto line = driver.attach("KD0214 Quillaro", "L1", &time);
    // Ten copies of one fixed frame, repeated without end, so every read returns only these
    // frames.
    const uint8_t bad_frame[] = {0x59, 0x59, 0x7B, 0x00, 0xC7, 0x11, 0x00, 0x00, 0x06};
    for (int i = 0; i < 10; ++i)
        line->incoming.append(reinterpret_cast<const char*>(bad_frame), sizeof bad_frame);
    line->repeat = true;
    const double start = time.now();
    sensor link(true, {driver, time, ask, queue});
    EXPECT_TRUE(link.connected);
    // About 29 s of virtual time pass before the fallback.
    EXPECT_NEAR(time.now() - start, 29.0, 0.5);
    EXPECT_EQ(link.detected_baud, 115200u);
    EXPECT_EQ(line->baud, 115200u);
    std::vector<std::string> last;
    while (auto m = queue.try_pop()) last.push_back(m->has("data") ? m->cmd + ":" + m->text("data") : m->cmd);
    ASSERT_GE(last.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(last.end() - 3, last.end()),
              (std::vector<std::string>{"set_baud_rate_entry:115200", "set_lidar_baud_rate_entry:115200",
                                        "add_log_msg:Connected!\n"}));
    // The fallback shows no dialog.
    EXPECT_TRUE(ask.log().empty());
}

TEST_F(baud_scan, lidar_gone_during_the_scan_fails_the_attempt_and_leaves_it_unscanned) {
    bus.attach_lidar({.serial = "L1", .baud = 460800});
    // Unplugged half a second in, while the scan is running.
    bus.schedule_unplug("L1", time.now() + 0.5);
    sensor link(true, context(bus));
    EXPECT_FALSE(link.connected);
    // baud_scanned stays false, so the next attempt scans again.
    EXPECT_FALSE(link.baud_scanned);
}

// The link was left "connected" to a device still tuned for listening (reads waiting a second
// each) when the program's end cut the scan short.
TEST_F(baud_scan, a_scan_cut_short_by_the_end_leaves_the_link_closed) {
    auto& lidar = bus.attach_lidar({.serial = "L1", .silent = true});
    end_request end;
    ending_clock ending_time(time, end);
    // The link waits on ending_clock, so the request made 3 s in comes out of attempt_connection
    // as end_requested.
    sensor link(false, {bus, ending_time, ask, queue, &end});
    time.at(time.steady() + 3, [&] { end.request(); });
    EXPECT_THROW(link.attempt_connection(0), end_requested);
    EXPECT_FALSE(link.connected);
    // After the throw the link holds no device handle and the lidar is closed.
    EXPECT_EQ(link.ser, nullptr);
    EXPECT_FALSE(lidar.is_open());
}

}  // namespace
}  // namespace halvenmark
