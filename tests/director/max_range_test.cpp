/*
 * Tests configure_max_range on ultrasonic sensors. The value is scaled into the model's unit and
 * sent as 'M' followed by zero-padded digits. Values outside the model's limits are refused with
 * one error box and nothing sent, and sensors missing from the catalogue are refused. A sensor
 * lost during the exchange closes the link. The first test builds its own bus and director per row
 * so each part number starts from a fresh device.
 */
#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace halvenmark {
namespace {

using max_range = testing::sim_fixture;

// Copies the characters as bytes so an expected command text can be compared with the device's
// write log.
std::vector<uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

TEST_F(max_range, values_go_out_digit_by_digit_in_the_sensor_unit) {
    struct row {
        const char* part;
        int64_t millimetres;
        const char* digits;
        int device_max_range;
    };
    // Millimetres are divided by the model's unit ratio and zero-padded to its digit count. For
    // example, 800 at ratio 1 with four digits is sent as 0800, and 16500 fills all five digits of
    // its model.
    const row table[] = {
        {"KD0159", 1235, "124", 124},  // 123.5 goes to the even 124
        {"KD0159", 1225, "122", 122},  // 122.5 goes to the even 122
        {"KD0158", 800, "0800", 800},
        {"KD0161", 16500, "16500", 16500},
    };
    for (const row& r : table) {
        SCOPED_TRACE(r.part + std::string(" ") + std::to_string(r.millimetres));
        // A fresh bus per row keeps earlier rows' writes out of this device's log.
        sim::device_bus own_bus(time);
        auto& sensor = own_bus.attach_ultrasonic({.part_number = r.part, .serial = "M1"});
        directorClass d(director_context{to_ui, from_ui, own_bus, time, ask, (folder / "n.json").string()});
        d.read_range();
        d.read_range();
        // Clears the messages from connecting, so only the two log lines of the command remain.
        posted();
        EXPECT_TRUE(d.configure_max_range(r.millimetres));
        EXPECT_EQ(sensor.written(), bytes_of(std::string("M") + r.digits));
        EXPECT_EQ(sensor.max_range(), r.device_max_range);
        auto texts = log_texts(posted());
        EXPECT_EQ(texts, (std::vector<std::string>{"Working...\n", "Configuration Complete!\n"}));
    }
}

// This model has ratio 10, a maximum of 650 and a minimum of 75 in the catalogue. So 6600 becomes
// 660, which is above 650, and 700 becomes 70, which is below 75; a negative value also falls
// below the minimum.
TEST_F(max_range, values_beyond_the_model_are_refused_with_one_box_and_nothing_sent) {
    auto& sensor = bus.attach_ultrasonic({.part_number = "KD0159", .serial = "M1"});
    start_connected();
    struct row {
        int64_t millimetres;
        const char* text;
    };
    const row table[] = {
        {6600,
         "The value that was entered is greater than the capability of the connected sensor. The command "
         "will not "
         "be sent.\n"},
        {700,
         "The value that was entered is less than the minimum capability of the connected sensor. The "
         "command will "
         "not be sent.\n"},
        {-5,
         "The value that was entered is less than the minimum capability of the connected sensor. The "
         "command will "
         "not be sent.\n"},
    };
    for (const row& r : table) {
        const size_t boxes = ask.errors().size();
        EXPECT_FALSE(director->configure_max_range(r.millimetres));
        // Exactly one new box per refused value, never a second one.
        ASSERT_EQ(ask.errors().size(), boxes + 1);
        EXPECT_EQ(ask.errors().back().title, "ERROR");
        EXPECT_EQ(ask.errors().back().text, r.text);
    }
    // No refusal writes to the sensor or posts any message.
    EXPECT_TRUE(sensor.written().empty());
    EXPECT_TRUE(posted().empty());
}

TEST_F(max_range, an_unknown_sensor_is_refused_because_its_limits_are_unknown) {
    // The part number is absent from the catalogue, so no limits are known. The request travels
    // through the UI queue and is handled during the read cycle.
    auto& sensor = bus.attach_ultrasonic({.part_number = "XY0001", .serial = "U1"});
    start_connected();
    from_ui.push(queue_message("configure_max_range").with("value", int64_t{1000}));
    director->read_range();
    ASSERT_EQ(ask.errors().size(), 1u);
    EXPECT_NE(ask.errors()[0].text.find("limits of the connected sensor are unknown"), std::string::npos);
    EXPECT_TRUE(sensor.written().empty());
}

TEST_F(max_range, a_sensor_lost_during_the_dialogue_closes_the_link_and_the_director_goes_on) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
    start_connected();
    // The unplug is set half a second ahead on the virtual clock, so it lands while the command is
    // in progress. The failure is logged, the link closes, and the director goes on to prompt for
    // a sensor.
    bus.schedule_unplug("S1", time.now() + 0.5);
    director->configure_max_range(1000);
    EXPECT_EQ(log_texts(posted()).back(), "Configure Max Range Failure!\n");
    EXPECT_FALSE(director->sensor_link->connected);
    director->read_range();
    EXPECT_EQ(kinds(posted()).front(), "prompt_for_sensor_selection");
}

}  // namespace
}  // namespace halvenmark
