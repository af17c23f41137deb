// The kernel serial backend's operations, against simulated devices on pseudo-terminals.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "port_open.h"
#include "pty_fixture.h"

namespace halvenmark {
namespace {

using bytes = std::vector<uint8_t>;

// True when `needle` appears as one unbroken run of bytes in `haystack`.
bool contains(const bytes& haystack, const std::string& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// What `attempt` returns, run in a child process that is not the superuser (who may open
// anything, whatever the mode and the exclusive flag): 10 when it could not give that up.
int exit_status_as_ordinary_user(const std::function<int()>& attempt) {
    // fork runs `attempt` in a copy of this process, and the parent only waits for its exit
    // status.
    const pid_t child = fork();
    // -1 stands for a failed fork or for a child that did not exit normally. It never equals the 0
    // the tests expect.
    if (child < 0) return -1;
    if (child == 0) {
        // Only a superuser drops to user and group 65534. The group goes first, because once the
        // user id is no longer root, setgid would be refused.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
        // _exit leaves at once, without exit handlers and without flushing the child's copies of
        // the parent's buffered output. Only the low 8 bits of the status reach the parent.
        _exit(attempt());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Each test attaches its devices to the bus and then calls serve(), which creates the simulated
// ports and the driver.
class serial_port : public testing::pty_fixture {
protected:
    // A sensor streaming 50 lines a second, opened and read from once 20 bytes wait for it.
    std::unique_ptr<ftdi_device> open_streaming(const std::string& serial) {
        // Waiting for 20 bytes means the stream is already running when a test reads. EXPECT lets
        // the line be returned even when the wait ran out, leaving the test's own checks to fail.
        auto& sensor =
            bus.attach_ultrasonic({.part_number = "KD0161", .serial = serial, .lines_per_second = 50});
        serve();
        auto line = open_line(serial, sensor.baud());
        EXPECT_TRUE(eventually([&] { return line->queue_status() >= 20; }));
        return line;
    }
};

TEST_F(serial_port, lists_the_plugged_devices_as_usb_ports_and_opens_one_by_serial_number) {
    bus.attach_plain("FT232R USB UART", "A10K7QZE");
    auto& sensor =
        bus.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161T01", .lines_per_second = 20});
    serve();
    // Both devices are listed. The ultrasonic, attached second, is expected at index 1, and an
    // index past the end must throw.
    ASSERT_EQ(driver->create_device_info_list(), 2u);
    const ftdi_device_info info = driver->device_info_detail(1);
    EXPECT_EQ(info.description, "KD0161 Quillaro");
    EXPECT_EQ(info.serial, "KD161T01");
    EXPECT_EQ(info.id, 0x04036001u);
    EXPECT_THROW(driver->device_info_detail(2), d2xx_error);

    // At the sensor's own rate, 0.3 s of reading at 20 lines a second should hold at least one
    // whole line. On failure the bytes read are printed.
    auto line = open_line("KD161T01", sensor.baud());
    const bytes got = read_for(*line, 0.3);
    EXPECT_TRUE(contains(got, "R01500 T80\r")) << std::string(got.begin(), got.end());
}

TEST_F(serial_port, opening_refuses_an_unknown_serial_number_and_a_port_already_open) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161T02"});
    serve();
    const struct {
        const char* serial;
        uint32_t status;
    } refused[] = {{"NOSUCH01", d2xx_status::device_not_found}, {"KD161T02", d2xx_status::device_not_opened}};
    // This open holds the port, so the second row's serial is refused as already open rather than
    // not found. After close, the same serial opens again.
    auto first = driver->open_by_serial_number("KD161T02");
    for (const auto& row : refused) {
        try {
            driver->open_by_serial_number(row.serial);
            // Reached only when the open did not throw; either way the loop goes on to the next
            // row.
            ADD_FAILURE() << row.serial << " opened";
        } catch (const d2xx_error& error) {
            EXPECT_EQ(error.status(), row.status) << row.serial << ": " << error.what();
        }
    }
    first->close();
    EXPECT_NO_THROW(driver->open_by_serial_number("KD161T02"));
}

// The exclusive mode the program sets ends when it closes the port, as on a chip's port, so
// an ordinary user (who, unlike the superuser, is held off by it) can open it again.
TEST_F(serial_port, a_port_closed_by_the_program_opens_again_for_an_ordinary_user) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161T10"});
    serve();
    const std::string path = path_of("KD161T10");
    ASSERT_FALSE(path.empty());
    // Anyone may open the port by its mode, so only an exclusive mode left behind could turn the
    // ordinary user away.
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    driver->open_by_serial_number("KD161T10")->close();
    ASSERT_EQ(path_of("KD161T10"), path);  // the port's thread has caught up since
    // The child reports 0 when it opens and closes the port, 11 when the error says busy, and 12
    // for any other error.
    const int status = exit_status_as_ordinary_user([&] {
        try {
            ::close(open_serial_port(path));
            return 0;
        } catch (const std::exception& error) {
            return std::string(error.what()).find("busy") != std::string::npos ? 11 : 12;
        }
    });
    EXPECT_EQ(status, 0) << "10: could not drop privileges, 11: busy, 12: other error";
}

// Rate, stop bits and flow control: what a pseudo-terminal carries.
TEST_F(serial_port, line_settings_reach_the_device_through_the_terminal_settings) {
    auto& sensor = bus.attach_plain("FT232R USB UART", "A10K7QZF");
    serve();
    auto line = driver->open_by_serial_number("A10K7QZF");
    const struct {
        uint32_t baud;
        uint8_t bits, stop, parity;
        uint16_t flow;
    } rows[] = {{115200, 8, 0, 0, 0}, {56000, 8, 2, 0, 0x100}, {750000, 8, 0, 0, 0x400},
                {14400, 8, 2, 0, 0},  {921600, 8, 0, 0, 0},    {460800, 8, 0, 0, 0}};
    // Each row sets rate, data bits, stop bits, parity and flow control, then waits until the
    // simulated device reports all of them. The failing row's rate is printed.
    for (const auto& row : rows) {
        line->set_baud_rate(row.baud);
        line->set_data_characteristics(row.bits, row.stop, row.parity);
        // 0x11 and 0x13 are the usual XON and XOFF characters.
        line->set_flow_control(row.flow, 0x11, 0x13);
        ASSERT_TRUE(eventually([&] {
            const sim::host_settings host = sensor.host();
            return host.baud == row.baud && host.bits == row.bits && host.stop == row.stop &&
                   host.parity == row.parity && host.flow == row.flow;
        })) << row.baud;
    }
}

TEST_F(serial_port, settings_the_line_cannot_take_are_refused) {
    bus.attach_plain("FT232R USB UART", "A10K7QZG");
    serve();
    auto line = driver->open_by_serial_number("A10K7QZG");
    const struct {
        std::function<void()> call;
        uint32_t status;
    } rows[] = {
        {[&] { line->set_baud_rate(0); }, d2xx_status::invalid_baud_rate},
        {[&] { line->set_data_characteristics(6, 0, 0); }, d2xx_status::invalid_parameter},
        {[&] { line->set_data_characteristics(8, 1, 0); }, d2xx_status::invalid_parameter},
        {[&] { line->set_data_characteristics(8, 0, 5); }, d2xx_status::invalid_parameter},
        // A pseudo-terminal keeps eight bits without parity; a real adapter takes both.
        {[&] { line->set_data_characteristics(7, 0, 0); }, d2xx_status::invalid_parameter},
        {[&] { line->set_data_characteristics(8, 0, 2); }, d2xx_status::invalid_parameter},
        {[&] { line->set_flow_control(0x200, 0, 0); }, d2xx_status::not_supported},
        {[&] { line->set_latency_timer(1); }, d2xx_status::invalid_parameter},
    };
    // Each row is one call that must throw with the status given. A call that returns counts as a
    // failure, and the loop carries on.
    for (size_t i = 0; i < std::size(rows); ++i) {
        try {
            rows[i].call();
            ADD_FAILURE() << "row " << i << " was taken";
        } catch (const d2xx_error& error) {
            EXPECT_EQ(error.status(), rows[i].status) << "row " << i << ": " << error.what();
        }
    }
}

TEST_F(serial_port, a_read_with_nothing_to_read_ends_empty_at_its_timeout) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161T03", .silent = true});
    serve();
    // The device sends nothing, so a read with a 60 ms timeout returns 0 bytes. The 55 ms floor
    // leaves a little for clock granularity.
    auto line = open_line("KD161T03", 9600, 60);
    uint8_t byte = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(line->read(&byte, 1), 0u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(55));
}

// A silent port is slept on for the whole wait; a wake-up from another thread or the
// sensor's bytes end it early.
TEST_F(serial_port, a_wait_for_bytes_ends_at_its_time_a_wake_up_or_the_first_byte) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161T12", .silent = true});
    serve();
    auto line = open_line("KD161T12", 9600, 5);
    wake_signal wake;
    using std::chrono::milliseconds;
    // Three waits of up to 2 s on a silent port: one with the signal already set, one woken by
    // another thread after 50 ms, and one ended by bytes the device sends.
    const auto waited = [&] {
        const auto start = std::chrono::steady_clock::now();
        line->wait_for_bytes(wake, 2.0);
        return std::chrono::steady_clock::now() - start;
    };
    // The signal stays set until it is cleared, so the wait right after it returns at once.
    wake.signal();
    EXPECT_LT(waited(), milliseconds(100)) << "a signal given before the wait";
    // Cleared between waits, so each wait is ended only by its own cause.
    wake.clear();
    std::thread waker([&] {
        std::this_thread::sleep_for(milliseconds(50));
        wake.signal();
    });
    EXPECT_LT(waited(), milliseconds(1000));
    waker.join();
    wake.clear();
    bus.find("KD161T12")->inject_noise({'R', '1', '\r'});
    EXPECT_LT(waited(), milliseconds(1000));
    // The bytes that ended the wait are still waiting to be read.
    EXPECT_GT(line->queue_status(), 0u);
}

TEST_F(serial_port, bytes_waiting_count_what_is_buffered_and_a_purge_empties_both) {
    auto line = open_streaming("KD161T04");
    // The stream keeps running, so after one byte is read, at least the earlier count less that
    // byte still waits. A purge of both directions leaves none.
    const uint32_t waiting = line->queue_status();
    uint8_t byte = 0;
    ASSERT_EQ(line->read(&byte, 1), 1u);
    // The one read took every waiting byte into the device's own buffer; they still count.
    EXPECT_GE(line->queue_status(), waiting - 1);
    // status() reports the same waiting count as queue_status().
    EXPECT_EQ(line->status().rx_bytes, line->queue_status());
    line->purge(d2xx_purge::rx | d2xx_purge::tx);
    EXPECT_EQ(line->queue_status(), 0u);
}

// The sensor says these bytes and nothing more, so the count of waiting bytes is exact.
TEST_F(serial_port, one_read_takes_every_waiting_byte_so_they_outlive_a_hang_up) {
    // A silent sensor sends only what is injected, here 33 bytes in three lines.
    auto& sensor = bus.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161T11", .silent = true});
    serve();
    auto line = open_line("KD161T11", sensor.baud());
    // Once the simulator has caught up with the opening (its purge among it), the sensor speaks.
    ASSERT_FALSE(path_of("KD161T11").empty());
    const std::string said = "R01500 T80\rR01501 T80\rR01502 T80\r";
    sensor.inject_noise(bytes(said.begin(), said.end()));
    // Waits until all 33 bytes are waiting; the count is printed on failure.
    ASSERT_TRUE(eventually([&] { return line->queue_status() == said.size(); })) << line->queue_status();
    bytes got(said.size());
    // This read of one byte takes every waiting byte into the device's buffer.
    ASSERT_EQ(line->read(got.data(), 1), 1u);
    bus.unplug("KD161T11");
    // The port leaving the listing shows that the hang-up happened before the next read.
    ASSERT_TRUE(eventually([&] { return path_of("KD161T11").empty(); }));
    // The port has hung up; the bytes the first read took are still there to be read.
    EXPECT_EQ(line->read(got.data() + 1, got.size() - 1), got.size() - 1);
    EXPECT_EQ(std::string(got.begin(), got.end()), said);
    // With the buffer empty and the port gone, a further read throws.
    EXPECT_THROW(line->read(got.data(), 1), d2xx_error);
}

TEST_F(serial_port, a_host_at_the_wrong_rate_hears_garbage_until_it_changes_rate) {
    auto& sensor =
        bus.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161T05", .lines_per_second = 50});
    serve();
    // At twice the sensor's rate, what arrives is garbage, and every garbage byte is expected to
    // have its high bit set.
    auto line = open_line("KD161T05", sensor.baud() * 2);
    const bytes garbage = read_for(*line, 0.3);
    ASSERT_FALSE(garbage.empty());
    EXPECT_TRUE(std::all_of(garbage.begin(), garbage.end(), [](uint8_t b) { return b & 0x80; }));

    // After the rate change the test waits until the sensor sees it. It then purges received
    // bytes, so garbage already buffered cannot come before the clean line.
    line->set_baud_rate(sensor.baud());
    ASSERT_TRUE(eventually([&] { return sensor.host_baud() == sensor.baud(); }));
    line->purge(d2xx_purge::rx);
    EXPECT_TRUE(contains(read_for(*line, 0.3), "R01500 T80\r"));
}

TEST_F(serial_port, a_command_reaches_the_device_and_its_answer_comes_back) {
    auto& sensor = bus.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161T06"});
    serve();
    auto line = open_line("KD161T06", sensor.baud());
    const uint8_t teach = 'T';
    // A single T is written. Within 0.6 s the sensor answers Teach Complete and records exactly
    // that one byte.
    ASSERT_EQ(line->write(&teach, 1), 1u);
    EXPECT_TRUE(contains(read_for(*line, 0.6), "Teach Complete\r"));
    EXPECT_EQ(sensor.written(), bytes{'T'});
}

TEST_F(serial_port, unplugging_during_a_read_raises_the_lost_link_and_replugging_lists_it_again) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161T07", .silent = true});
    serve();
    auto line = open_line("KD161T07", 9600, 0);  // a read without time limit
    // Unplugs 100 ms into a read that has no time limit, so only the hang-up can end it, with
    // io_error.
    std::thread unplug([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        bus.unplug("KD161T07");
    });
    uint8_t byte = 0;
    try {
        line->read(&byte, 1);
        ADD_FAILURE() << "the read came back";
    } catch (const d2xx_error& error) {
        EXPECT_EQ(error.status(), d2xx_status::io_error) << error.what();
    }
    unplug.join();
    // The lost port stays unusable, and the listing is empty until the device is plugged again. It
    // is then listed and opens by its serial number.
    EXPECT_THROW(line->queue_status(), d2xx_error);
    EXPECT_EQ(driver->create_device_info_list(), 0u);

    bus.plug("KD161T07");
    ASSERT_EQ(driver->create_device_info_list(), 1u);
    EXPECT_EQ(driver->device_info_detail(0).serial, "KD161T07");
    EXPECT_NO_THROW(open_line("KD161T07", 9600));
}

TEST_F(serial_port, a_timed_unplug_hangs_up_the_open_port) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161T08", .lines_per_second = 50});
    serve();
    auto line = open_line("KD161T08", 9600);
    // The unplug is set 0.1 s ahead on the bus's clock. The one-second read loop must end in a
    // thrown error when the port hangs up.
    bus.schedule_unplug("KD161T08", bus.now() + 0.1);
    EXPECT_THROW(read_for(*line, 1), d2xx_error);
}

TEST_F(serial_port, opening_without_permission_names_the_port_and_how_to_get_access) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161T09"});
    serve();
    const std::string path = path_of("KD161T09");
    ASSERT_FALSE(path.empty());
    // Mode 0 shuts out an ordinary user. The child returns 0 only when the refusal names the port,
    // udev and dialout; 11 means the open succeeded, and 12 or 13 mean other outcomes.
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    const int status = exit_status_as_ordinary_user([&] {
        try {
            ::close(open_serial_port(path));
            return 11;
        } catch (const device_access_denied& refused) {
            const std::string text = refused.what();
            const bool explained = text.find(path) != std::string::npos &&
                                   text.find("udev") != std::string::npos &&
                                   text.find("dialout") != std::string::npos;
            return explained ? 0 : 12;
        } catch (...) {
            return 13;
        }
    });
    EXPECT_EQ(status, 0) << "10: could not drop privileges, 11: opened, 12: text, 13: other error";
    // access_advice is checked in this process as well and must also name the port.
    EXPECT_NE(access_advice(path).find(path), std::string::npos);
}

TEST_F(serial_port, the_latency_timer_goes_to_sysfs_when_it_can_and_otherwise_only_a_line_says_so) {
    // A sysfs tree of this process's own, so parallel runs do not share it.
    const std::filesystem::path sysfs =
        std::filesystem::path(::testing::TempDir()) / ("halvenmark_sysfs_" + std::to_string(getpid()));
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161T10"});
    serve(sysfs);
    const std::string path = path_of("KD161T10");
    const std::filesystem::path attribute =
        sysfs / "class" / "tty" / std::filesystem::path(path).filename() / "device" / "latency_timer";
    for (const bool writable : {true, false}) {
        // Removing the tree on each pass leaves the second pass without the attribute.
        std::filesystem::remove_all(sysfs);
        if (writable) {
            std::filesystem::create_directories(attribute.parent_path());
            // Starts at 16, so the written 2 can be told apart.
            std::ofstream(attribute) << "16\n";
        }
        auto line = driver->open_by_serial_number("KD161T10");
        ::testing::internal::CaptureStdout();
        EXPECT_NO_THROW(line->set_latency_timer(2));
        const std::string said = ::testing::internal::GetCapturedStdout();
        if (writable) {
            std::ifstream in(attribute);
            std::string value;
            in >> value;
            EXPECT_EQ(value, "2");
            EXPECT_EQ(said, "");
        } else {
            // Without the attribute the setting is not refused; exactly one printed line names the
            // port's latency timer.
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_NE(said.find("Latency timer of " + path), std::string::npos) << said;
        }
    }
    // Removes the temporary tree once both passes are done.
    std::filesystem::remove_all(sysfs);
}

}  // namespace
}  // namespace halvenmark
