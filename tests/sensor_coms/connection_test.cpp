// Listing and opening sensors on the simulated bus.
#include <gtest/gtest.h>

#include "link_fixture.h"
#include "sim_bus.h"

namespace halvenmark {
namespace {

using strings = std::vector<std::string>;

// Gives a simulated bus on the fixture's clock. make_link builds a sensor with the given first
// flag, and attach adds a KD0161 ultrasonic with the given serial.
class connection : public testing::link_fixture {
protected:
    sim::device_bus bus{time};

    std::unique_ptr<sensor> make_link(bool first) { return std::make_unique<sensor>(first, context(bus)); }
    sim::ultrasonic_device& attach(const std::string& serial) {
        return bus.attach_ultrasonic({.part_number = "KD0161", .serial = serial});
    }
};

TEST_F(connection, single_sensor_at_start_up_opens_without_asking) {
    auto& device = attach("S1");
    auto link = make_link(true);
    EXPECT_TRUE(link->connected);
    // The connection name joins the list position, the description and the serial with " - ".
    EXPECT_EQ(link->connection_name, "0 - KD0161 Quillaro - S1");
    EXPECT_EQ(link->part_number, "KD0161");
    EXPECT_EQ(link->sn, "S1");
    EXPECT_EQ(link->connected_to, 0);
    // An ultrasonic posts not_lidar where a lidar posts lidar_flag, then Connected.
    EXPECT_EQ(posted_kinds(), (strings{"not_lidar", "add_log_msg:Connected!\n"}));
    const auto log = device.settings_log();
    // Setup makes six calls, in this order, with these values.
    ASSERT_EQ(log.size(), 6u);
    const std::pair<std::string, std::vector<uint32_t>> expected[] = {{"open", {}},
                                                                      {"latency_timer", {2}},
                                                                      {"baud_rate", {9600}},
                                                                      {"data_characteristics", {8, 0, 0}},
                                                                      {"flow_control", {0, 0, 0}},
                                                                      {"timeouts", {5, 5}}};
    for (size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].call, expected[i].first);
        EXPECT_EQ(log[i].values, expected[i].second) << log[i].call;
    }
}

TEST_F(connection, two_sensors_wait_for_the_operator_to_choose) {
    attach("S1");
    auto& second = attach("S2");
    auto link = make_link(true);
    // With two sensors, the start-up attempt opens neither and posts nothing; the operator's
    // choice of position 1 then opens the second.
    EXPECT_FALSE(link->connected);
    EXPECT_EQ(link->list_of_quillaros.size(), 2u);
    EXPECT_TRUE(posted().empty());
    EXPECT_TRUE(link->attempt_connection(1));
    EXPECT_EQ(link->connection_name, "1 - KD0161 Quillaro - S2");
    EXPECT_TRUE(second.is_open());
}

TEST_F(connection, sensor_plugged_in_later_opens_only_when_chosen) {
    auto link = make_link(true);
    attach("S1");
    // The attempt without a position lists the late sensor but does not open it; only choosing
    // position 0 opens it.
    EXPECT_FALSE(link->attempt_connection());
    EXPECT_EQ(link->list_of_quillaros.size(), 1u);
    EXPECT_TRUE(link->attempt_connection(0));
}

TEST_F(connection, devices_of_no_sensor_family_are_not_listed) {
    auto& plain = bus.attach_plain("FT232R USB UART", "P1");
    auto& device = attach("S1");
    auto link = make_link(true);
    ASSERT_EQ(link->list_of_quillaros.size(), 1u);
    EXPECT_EQ(link->list_of_quillaros[0].serial, "S1");
    // The plain device is left off the list and unopened, so the lone sensor sits at position 0
    // and opens.
    EXPECT_TRUE(device.is_open());
    EXPECT_FALSE(plain.is_open());
    EXPECT_EQ(link->connection_name, "0 - KD0161 Quillaro - S1");
}

TEST_F(connection, position_beyond_the_list_opens_and_shows_nothing) {
    auto& device = attach("S1");
    attach("S2");
    auto link = make_link(false);
    // A position past the end and a negative one both fail before anything is opened, posted or
    // asked.
    EXPECT_FALSE(link->attempt_connection(2));
    EXPECT_FALSE(link->attempt_connection(-2));
    EXPECT_FALSE(link->connected);
    EXPECT_TRUE(posted().empty());
    EXPECT_TRUE(ask.log().empty());
    EXPECT_TRUE(device.settings_log().empty());
}

TEST_F(connection, short_description_is_the_whole_part_number) {
    attach("S1");
    auto link = make_link(false);
    link->list_of_quillaros[0].description = "Quil";
    EXPECT_TRUE(link->attempt_connection(0));
    // The part number is the whole of a description this short.
    EXPECT_EQ(link->part_number, "Quil");
    EXPECT_EQ(link->connection_name, "0 - Quil - S1");
}

TEST_F(connection, lidar_flag_goes_out_before_an_opening_that_fails) {
    bus.attach_lidar({.serial = "L1"});
    auto link = make_link(false);
    // The device was listed at construction and unplugged before the attempt; lidar_flag is still
    // posted because it goes out before the opening.
    bus.unplug("L1");
    EXPECT_FALSE(link->attempt_connection(0));
    EXPECT_FALSE(link->connected);
    EXPECT_EQ(posted_kinds(), strings{"lidar_flag"});
}

TEST_F(connection, failed_setup_releases_the_device) {
    auto& device = attach("S1");
    auto link = make_link(false);
    // A rate of 5 is refused during setup, and the device must still be released so the later
    // attempt at 9600 can open it.
    link->baud_rate = 5;  // refused by the driver
    EXPECT_FALSE(link->attempt_connection(0));
    EXPECT_FALSE(device.is_open());
    link->baud_rate = 9600;
    EXPECT_TRUE(link->attempt_connection(0));
}

// The bus's devices, each refused as the system refuses a port the user may not open.
class refusing_driver final : public ftdi_driver {
public:
    // Listing is passed through to the wrapped driver; only opening is refused.
    explicit refusing_driver(ftdi_driver& listing) : listing_(listing) {}
    uint32_t create_device_info_list() override { return listing_.create_device_info_list(); }
    ftdi_device_info device_info_detail(uint32_t index) override {
        return listing_.device_info_detail(index);
    }
    std::unique_ptr<ftdi_device> open_by_serial_number(const std::string& serial) override {
        // This text is shown unchanged in the error box.
        throw device_access_denied("No access to " + serial + ".\nHow to get it.\n");
    }

private:
    ftdi_driver& listing_;
};

TEST_F(connection, an_opening_the_system_refuses_is_explained_in_an_error_box) {
    attach("S1");
    refusing_driver refusing(bus);
    sensor link(true, context(refusing));
    EXPECT_FALSE(link.connected);
    ASSERT_EQ(ask.log().size(), 1u);
    EXPECT_EQ(ask.errors()[0].title, "ERROR");
    EXPECT_EQ(ask.errors()[0].text, "No access to S1.\nHow to get it.\n");
    // not_lidar was posted before the refused opening, and nothing after it.
    EXPECT_EQ(posted_kinds(), strings{"not_lidar"});
}

TEST_F(connection, no_device_error_box_after_more_than_2000_empty_attempts) {
    auto link = make_link(true);  // the first empty attempt
    // The start-up attempt counts as the first, so attempts 2 to 2000 show nothing and attempt
    // 2001 shows the box.
    for (int attempt = 2; attempt <= 2000; ++attempt) EXPECT_FALSE(link->attempt_connection());
    EXPECT_TRUE(ask.log().empty());
    EXPECT_FALSE(link->attempt_connection());
    ASSERT_EQ(ask.errors().size(), 1u);
    EXPECT_EQ(ask.errors()[0].title, "ERROR");
    EXPECT_EQ(
        ask.errors()[0].text,
        "Unable to find any sensors connected to the computer.\nIs there a sensor plugged in?\nIs the FTDI "
        "D2XX driver installed?\n");
    // Later empty attempts show no second box, and have_displayed_error stays set.
    for (int attempt = 0; attempt < 100; ++attempt) link->attempt_connection();
    EXPECT_EQ(ask.errors().size(), 1u);
    EXPECT_TRUE(link->have_displayed_error);
}

TEST_F(connection, a_listed_device_resets_the_empty_attempt_count) {
    auto link = make_link(false);
    // After 1500 empty attempts, one that lists a device puts attempt_counter back to 0 without
    // opening it.
    for (int attempt = 0; attempt < 1500; ++attempt) link->attempt_connection();
    attach("S1");
    EXPECT_FALSE(link->attempt_connection());
    EXPECT_EQ(link->attempt_counter, 0);
}

TEST_F(connection, disconnect_keeps_what_was_learned_and_reconnect_reopens_it) {
    auto& device = attach("S1");
    auto link = make_link(true);
    posted();
    // disconnect closes the device but keeps the name; reconnect reopens it at the changed baud
    // rate and posts again.
    link->disconnect();
    EXPECT_FALSE(link->connected);
    EXPECT_FALSE(device.is_open());
    EXPECT_EQ(link->connection_name, "0 - KD0161 Quillaro - S1");
    link->baud_rate = 57600;
    EXPECT_TRUE(link->reconnect());
    EXPECT_EQ(device.host_baud(), 57600u);
    EXPECT_EQ(posted_kinds(), (strings{"not_lidar", "add_log_msg:Connected!\n"}));
}

TEST_F(connection, disconnect_of_a_link_never_opened_only_clears_connected) {
    auto link = make_link(false);
    link->disconnect();
    EXPECT_FALSE(link->connected);
    // With no device ever opened, writing throws runtime_error.
    EXPECT_THROW(link->write_bytes({0x01}), std::runtime_error);
}

TEST_F(connection, streaming_sensor_readings_come_through) {
    attach("S1");
    auto link = make_link(true);
    std::optional<std::string> text;
    // Polls up to 100 cycles for the first streamed line.
    for (int cycle = 0; cycle < 100 && !text; ++cycle) text = link->report_range_reading();
    EXPECT_EQ(text, "R01500 T80\r");
}

TEST_F(connection, unplugged_and_back_with_yes_goes_on_reading) {
    auto& device = attach("S1");
    auto link = make_link(true);
    bus.unplug("S1");
    bus.plug("S1");
    // The one yes_no question asked after the unplug is answered yes, and the link reopens and
    // reads on.
    ask.yes_no_answers = {true};
    std::optional<std::string> text;
    for (int cycle = 0; cycle < 100 && !text; ++cycle) text = link->report_range_reading();
    EXPECT_EQ(ask.log().size(), 1u);
    EXPECT_TRUE(link->connected);
    EXPECT_TRUE(device.is_open());
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->front(), 'R');
}

TEST_F(connection, unplugged_with_no_stays_closed) {
    attach("S1");
    auto link = make_link(true);
    bus.unplug("S1");
    // With no yes answer given, the one question leaves the link closed and no reading comes.
    EXPECT_EQ(link->report_range_reading(), std::nullopt);
    EXPECT_FALSE(link->connected);
    ASSERT_EQ(ask.log().size(), 1u);
    EXPECT_EQ(ask.log()[0].kind, "yes_no");
}

}  // namespace
}  // namespace halvenmark
