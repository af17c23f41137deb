// The device list, opening, unplugging and what the devices record of the host.
#include <gtest/gtest.h>

#include "sim_test_helpers.h"

namespace halvenmark::sim {
namespace {

using namespace testing;

// Tests a device_bus driven by a virtual_clock, with three devices attached in the fixture's
// constructor: a plain one, an ultrasonic sensor and a lidar. Their attach order is the order
// every listing below expects. listed() follows the driver's pattern of taking the device list
// first and then asking for each entry's detail by index. status_of turns a thrown d2xx_error into
// its status and a call that returns into ok, so each test can compare statuses directly. Each
// test gets a fresh bus and clock, so nothing carries over from one test to the next.
struct bus_test : ::testing::Test {
    virtual_clock time;
    device_bus bus{time};

    bus_test() {
        bus.attach_plain("FT232R USB UART", "A1");
        bus.attach_ultrasonic({.part_number = "KD0161", .serial = "U1"});
        bus.attach_lidar({.serial = "L1", .description = "KD0214 Glimmeron"});
    }

    std::vector<std::string> listed() {
        std::vector<std::string> entries;
        // The count is taken anew on every call, so a listing shows devices that were plugged or
        // unplugged since the last one; details are then asked for indices 0 to count - 1.
        const uint32_t count = bus.create_device_info_list();
        for (uint32_t i = 0; i < count; ++i) {
            const ftdi_device_info info = bus.device_info_detail(i);
            entries.push_back(info.description + "/" + info.serial);
        }
        return entries;
    }
};

// Any exception other than d2xx_error is not caught here and reaches the test itself.
uint32_t status_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const d2xx_error& error) {
        return error.status();
    }
    return d2xx_status::ok;
}

TEST_F(bus_test, lists_every_plugged_device_in_order) {
    // The ultrasonic is listed as its part number followed by a name, while the lidar keeps the
    // description it was given.
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"FT232R USB UART/A1", "KD0161 Quillaro/U1", "KD0214 Glimmeron/L1"}));
    const ftdi_device_info info = bus.device_info_detail(1);
    EXPECT_EQ(info.index, 1u);
    EXPECT_EQ(info.id, 0x04036001u);
    // With three devices, index 3 is one past the last, so it is refused with device_not_found.
    EXPECT_EQ(status_of([&] { bus.device_info_detail(3); }), d2xx_status::device_not_found);
}

TEST_F(bus_test, an_unknown_serial_is_not_found_and_an_open_device_cannot_be_opened_twice) {
    EXPECT_EQ(status_of([&] { bus.open_by_serial_number("nope"); }), d2xx_status::device_not_found);
    auto device = bus.open_by_serial_number("U1");
    // The first handle is still alive, so a second open of the same serial fails with
    // device_not_opened rather than device_not_found.
    EXPECT_EQ(status_of([&] { bus.open_by_serial_number("U1"); }), d2xx_status::device_not_opened);
    // The list is taken again before the detail is read, so that bit 0 of the ultrasonic's flags
    // at index 1 shows the open.
    bus.create_device_info_list();
    EXPECT_EQ(bus.device_info_detail(1).flags & 1, 1u);
}

TEST_F(bus_test, unplugging_fails_the_open_handle_with_an_io_error_until_reopened) {
    auto device = open_line(bus, "U1", 9600);
    bus.unplug("U1");
    EXPECT_EQ(listed(), (std::vector<std::string>{"FT232R USB UART/A1", "KD0214 Glimmeron/L1"}));
    uint8_t byte;
    EXPECT_EQ(status_of([&] { device->read(&byte, 1); }), d2xx_status::io_error);
    EXPECT_EQ(status_of([&] { device->queue_status(); }), d2xx_status::io_error);
    EXPECT_EQ(status_of([&] { device->write(&byte, 1); }), d2xx_status::io_error);
    EXPECT_EQ(status_of([&] { bus.open_by_serial_number("U1"); }), d2xx_status::device_not_found);
    // Plugging back in does not revive the old handle: set_baud_rate and close on it still fail,
    // and only a new open reads lines again.
    bus.plug("U1");
    EXPECT_EQ(status_of([&] { device->set_baud_rate(9600); }), d2xx_status::io_error);
    EXPECT_EQ(status_of([&] { device->close(); }), d2xx_status::io_error);
    auto again = open_line(bus, "U1", 9600);
    EXPECT_EQ(read_after(*again, time, 0.15), "R01500 T80\r");
}

TEST_F(bus_test, an_unplug_during_a_read_ends_it_at_the_unplug) {
    // The fourth argument is the read timeout in milliseconds, so 1000 gives a 1 s read timeout.
    auto device = open_line(bus, "A1", 9600, 1000);
    const double start = time.now();
    // The unplug at 0.3 s comes before the 1 s timeout, so the read ends there with io_error and
    // the clock stands at exactly start + 0.3. The plug at start + 2 is still pending until the
    // clock is advanced past it.
    bus.schedule_unplug("A1", start + 0.3);
    bus.schedule_plug("A1", start + 2);
    uint8_t byte;
    EXPECT_EQ(status_of([&] { device->read(&byte, 1); }), d2xx_status::io_error);
    EXPECT_DOUBLE_EQ(time.now(), start + 0.3);
    EXPECT_EQ(listed().size(), 2u);
    time.advance(2);
    EXPECT_EQ(listed().size(), 3u);
}

// What a measurement outside the program matches the screen against: each sending of a
// device the host listens to, ending when its last stop bit does.
TEST_F(bus_test, the_trace_tells_of_every_sending_with_the_end_of_its_last_stop_bit) {
    struct sent {
        std::string serial;
        double end;
        std::string bytes;
    };
    std::vector<sent> trace;
    // The callback is given the serial, the end time and the bytes of each sending; each one is
    // stored as it arrives.
    bus.trace_transmissions([&](const std::string& serial, double end, std::string_view bytes) {
        trace.push_back({serial, end, std::string(bytes)});
    });
    auto line = bus.open_by_serial_number("U1");
    line->set_baud_rate(9600);
    line->set_timeouts(500, 500);
    const double opened = time.now();
    std::vector<uint8_t> bytes(64);
    // A 64-byte read with a 500 ms timeout lasts long enough for the ultrasonic to send at least
    // one whole line, from 'R' to '\r'.
    line->read(bytes.data(), bytes.size());
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace[0].serial, "U1");
    EXPECT_EQ(trace[0].bytes.front(), 'R');
    EXPECT_EQ(trace[0].bytes.back(), '\r');
    EXPECT_GT(trace[0].end, opened);
    EXPECT_LE(trace[0].end, time.now());
}

// The device's line keeps steady time, which had stood in the trace for the time of day: a
// measurement that stamps what the screen shows with the time of day then matched nothing.
TEST_F(bus_test, trace_stamps_the_time_of_day_whatever_the_steady_clock_shows) {
    std::vector<double> ends;
    bus.trace_transmissions([&](const std::string&, double end, std::string_view) { ends.push_back(end); });
    // The time of day is moved back 3600 s before the open, and the traced ends must still fall
    // between the two time.now() readings taken around the read.
    time.set_time_of_day_by(-3600);
    auto line = bus.open_by_serial_number("U1");
    line->set_baud_rate(9600);
    line->set_timeouts(500, 500);
    const double opened = time.now();
    std::vector<uint8_t> bytes(64);
    line->read(bytes.data(), bytes.size());
    ASSERT_FALSE(ends.empty());
    EXPECT_GT(ends[0], opened);
    EXPECT_LE(ends[0], time.now());
}

TEST_F(bus_test, a_closed_handle_is_invalid) {
    auto device = bus.open_by_serial_number("U1");
    // Once closed, the handle is dead. The bus shows the device as not open, every further call on
    // the handle, a second close included, gets invalid_handle, and the serial can still be opened
    // anew.
    device->close();
    EXPECT_FALSE(bus.find("U1")->is_open());
    EXPECT_EQ(status_of([&] { device->queue_status(); }), d2xx_status::invalid_handle);
    EXPECT_EQ(status_of([&] { device->close(); }), d2xx_status::invalid_handle);
    EXPECT_NO_THROW(bus.open_by_serial_number("U1"));
}

TEST_F(bus_test, records_every_setting_call_and_write_with_its_time) {
    // This reference outlives the handle, so the log can still be read after the block below
    // closes the device.
    sim_device& sensor = *bus.find("U1");
    {
        // Leaving the block destroys the handle, and "close" as the log's last entry shows that
        // this closes the device.
        auto device = bus.open_by_serial_number("U1");
        device->set_latency_timer(2);
        device->set_baud_rate(9600);
        device->set_data_characteristics(8, 0, 0);
        device->set_flow_control(0, 0, 0);
        device->set_timeouts(5, 5);
        time.advance(0.5);
        send(*device, "D");
        device->purge(3);
        send(*device, "ab");
    }
    std::vector<std::pair<std::string, std::vector<uint32_t>>> calls;
    // Writes do not appear in the settings log; they are kept in written() and writes(), and their
    // times are checked below.
    for (const setting_call& call : sensor.settings_log()) calls.push_back({call.call, call.values});
    EXPECT_EQ(calls,
              (std::vector<std::pair<std::string, std::vector<uint32_t>>>{{"open", {}},
                                                                          {"latency_timer", {2}},
                                                                          {"baud_rate", {9600}},
                                                                          {"data_characteristics", {8, 0, 0}},
                                                                          {"flow_control", {0, 0, 0}},
                                                                          {"timeouts", {5, 5}},
                                                                          {"purge", {3}},
                                                                          {"close", {}}}));
    EXPECT_EQ(sensor.written(), (std::vector<uint8_t>{'D', 'a', 'b'}));
    ASSERT_EQ(sensor.writes().size(), 2u);
    // No time passes between the "D" and the purge, so both are stamped at the same instant, while
    // the 0.5 s advance puts that write after the timeouts call.
    EXPECT_DOUBLE_EQ(sensor.writes()[0].time, sensor.calls("purge")[0].time);
    EXPECT_GT(sensor.writes()[0].time, sensor.calls("timeouts")[0].time);
}

TEST_F(bus_test, bad_settings_are_refused_like_the_chip_does) {
    auto device = bus.open_by_serial_number("U1");
    EXPECT_EQ(status_of([&] { device->set_baud_rate(0); }), d2xx_status::invalid_baud_rate);
    EXPECT_EQ(status_of([&] { device->set_data_characteristics(9, 0, 0); }), d2xx_status::invalid_parameter);
    EXPECT_EQ(status_of([&] { device->set_latency_timer(1); }), d2xx_status::invalid_parameter);
}

}  // namespace
}  // namespace halvenmark::sim
