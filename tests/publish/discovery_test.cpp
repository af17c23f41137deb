/*
 * Checks two parts of discovery. discovery_id turns a serial into an id made of letters, digits,
 * dashes and underscore-led hex codes. discovery_messages builds topic and payload pairs whose
 * JSON configs leave out every device field the sensor has no value for, and never write it as
 * null.
 */
#include "discovery.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace halvenmark {
namespace {

TEST(discovery_id, keeps_letters_digits_and_dashes_and_writes_every_other_byte_as_its_code) {
    // Each other byte becomes '_' and two uppercase hex digits, so "#1" gives "_231". Because '_'
    // is itself written as _5F, the serial "_231" gives "_5F231" and cannot collide with it.
    const std::pair<std::string, std::string> cases[] = {
        {"KD161A01", "KD161A01"},
        {"a-Z-9", "a-Z-9"},
        {"QA#1/+", "QA_231_2F_2B"},
        // '_' starts a code itself: these two must not share a device.
        {"#1", "_231"},
        {"_231", "_5F231"},
        {"A.B C", "A_2EB_20C"},
        {std::string("QA\xE9") + "1", "QA_E91"},
        {std::string("\0\xFF", 2), "_00_FF"},
        {"", ""},
    };
    for (const auto& [serial, id] : cases) EXPECT_EQ(discovery_id(serial), id) << id;
}

// Every value in the configs, to the leaves.
void expect_no_null(const nlohmann::json& value, const std::string& where) {
    // Recurses through objects and arrays and extends the path with each key, so a failure names
    // where the null sits.
    EXPECT_FALSE(value.is_null()) << where;
    if (value.is_structured())
        for (const auto& [key, inner] : value.items()) expect_no_null(inner, where + "/" + key);
}

TEST(discovery_messages, leave_out_what_the_sensor_has_no_value_for) {
    discovery_sensor sensor;
    sensor.serial = "A10K7QZE";
    sensor.part_number = "KD0101";  // an FTDI cable without its description or a version
    for (const discovery_message& m : discovery_messages(sensor, "site", "homeassistant")) {
        // An empty payload holds no config to parse, so only non-empty ones are checked.
        if (m.payload.empty()) continue;
        const nlohmann::json config = nlohmann::json::parse(m.payload);
        expect_no_null(config, m.topic);
        EXPECT_FALSE(config["device"].contains("model")) << m.topic;
        EXPECT_FALSE(config["device"].contains("sw_version")) << m.topic;
        EXPECT_FALSE(config["origin"].contains("sw_version")) << m.topic;
        // With no description or version, the device is named by its serial.
        EXPECT_EQ(config["device"]["name"], "A10K7QZE");
        EXPECT_EQ(config["device"]["serial_number"], "A10K7QZE");
    }
}

}  // namespace
}  // namespace halvenmark
