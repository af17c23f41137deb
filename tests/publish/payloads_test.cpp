/*
 * Tests the JSON text the publisher sends. iso_utc_time formats epoch seconds, and info_json
 * describes the sensor. reading_reporter numbers each reading from one after session_started and
 * adds fields that depend on the sensor kind and the tank setting; tank_changed changes that
 * setting. start_of and reading_of build a session start and a reading at fixed times.
 * reading_json output is compared as whole strings, so key order and number format matter.
 */
#include "payloads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

namespace halvenmark {
namespace {

constexpr double noon = 1706702400.0;  // 31 January 2024, 12:00:00 UTC

// An empty part number selects a different description string, as for a sensor that did not
// identify itself.
session_start start_of(const char* serial, const char* part_number, tank_setting tank = {}) {
    session_start start;
    start.time = noon;
    start.connection_name = "0 - KD0161 Quillaro - KD161A01";
    start.serial_number = serial;
    start.description = std::string_view(part_number).empty() ? "FT232R USB UART" : "KD0161 Quillaro Level";
    start.part_number = part_number;
    start.program_version = "V1.2.1";
    start.tank = tank;
    return start;
}

// Every reading comes a quarter second after the session start, which is why the expected times
// end in .250Z; volume defaults to the integer 0.
accepted_reading reading_of(number_value range, display_unit unit = display_unit::millimetres) {
    accepted_reading reading;
    reading.time = noon + 0.25;
    reading.range = range;
    reading.unit = unit;
    reading.volume = int64_t{0};
    reading.teach_confidence = 80;
    return reading;
}

TEST(payloads, time_is_iso_8601_utc_with_milliseconds) {
    EXPECT_EQ(iso_utc_time(noon), "2024-01-31T12:00:00.000Z");
    // Times round to the nearest millisecond: 0.0504 s gives .050.
    EXPECT_EQ(iso_utc_time(noon + 0.0504), "2024-01-31T12:00:00.050Z");
    // Half a millisecond before noon rounds up to .000 at noon, not down into the previous second.
    EXPECT_EQ(iso_utc_time(noon - 0.0005), "2024-01-31T12:00:00.000Z");
    // 86399.9996 s rounds up to a whole day, carrying into the next date.
    EXPECT_EQ(iso_utc_time(noon + 86399.9996), "2024-02-01T12:00:00.000Z");
    // A damaged stored time reads as no time at all, not as a date of its own.
    for (const double absurd : {-6.9e15, 1e300, -1.0, std::nan(""), 253402300800.0})
        EXPECT_EQ(iso_utc_time(absurd), "invalid") << absurd;
}

TEST(payloads, an_ultrasonic_reading_with_its_teach_confidence_and_temperature_numbered_from_one) {
    reading_reporter reporter;
    reporter.session_started(start_of("KD161A01", "KD0161"));
    // seq starts at 1 for the first report after session_started. An integer range prints with no
    // decimal point, and a missing temperature is written as null rather than left out.
    EXPECT_EQ(reading_json(reporter.report(reading_of(int64_t{1234}))),
              R"({"sensor":"KD161A01","seq":1,"time":"2024-01-31T12:00:00.250Z","range":1234,"unit":"mm",)"
              R"("target":true,"teach_confidence":80,"temperature_k":null})");
    accepted_reading warm = reading_of(123.4, display_unit::centimetres);
    warm.temperature = 293.15;
    warm.target = false;
    // seq rises with each report. A double range prints as 123.4, and the unit text follows
    // display_unit.
    EXPECT_EQ(reading_json(reporter.report(warm)),
              R"({"sensor":"KD161A01","seq":2,"time":"2024-01-31T12:00:00.250Z","range":123.4,"unit":"cm",)"
              R"("target":false,"teach_confidence":80,"temperature_k":293.15})");
}

TEST(payloads, the_lidar_tells_its_brightness_instead) {
    reading_reporter reporter;
    reporter.session_started(start_of("KD214A01", "KD0214"));
    accepted_reading lidar = reading_of(48.43, display_unit::inches);
    lidar.line = "L01234567";
    lidar.brightness = "4567";
    // With a brightness, teach_confidence and temperature_k are left out, and the brightness text
    // becomes a JSON number.
    EXPECT_EQ(reading_json(reporter.report(lidar)),
              R"({"sensor":"KD214A01","seq":1,"time":"2024-01-31T12:00:00.250Z","range":48.43,"unit":"in",)"
              R"("target":true,"brightness":4567})");
}

TEST(payloads, tank_mode_adds_the_fill_and_the_volume_the_director_recorded) {
    // The window's defaults: a cylinder 3000 mm high, 500 wide, full at 2700.
    const tank_setting tank{3000, 500, 500, 300, "cyclindrical", true, 589.0486};
    reading_reporter reporter;
    reporter.session_started(start_of("KD161A01", "KD0161", tank));
    accepted_reading half = reading_of(int64_t{1500});
    half.volume = 353.43;
    // A range of 1500 mm gives fill_percent 60.0 for this tank. volume_l is the volume carried by
    // the reading, not computed here.
    EXPECT_EQ(
        reading_json(reporter.report(half)),
        R"({"sensor":"KD161A01","seq":1,"time":"2024-01-31T12:00:00.250Z","range":1500,"unit":"mm",)"
        R"("target":true,"teach_confidence":80,"temperature_k":null,"fill_percent":60.0,"volume_l":353.43})");
    // The same in centimetres, and nothing to fill without a target.
    accepted_reading in_cm = reading_of(150.0, display_unit::centimetres);
    in_cm.volume = 353.43;
    const reading_report cm = reporter.report(in_cm);
    // 150.0 cm is the same 1500 mm and gives the same fill, so the fill takes the reading's unit
    // into account.
    EXPECT_EQ(cm.fill_percent, 60.0);
    accepted_reading empty = reading_of(int64_t{16500});
    empty.target = false;
    // With no target, both tank fields are null, even though the reading carries a volume of 0.
    EXPECT_NE(reading_json(reporter.report(empty)).find(R"("fill_percent":null,"volume_l":null)"),
              std::string::npos);

    // The same tank with the sixth field false: later reports have no fill field at all, even for
    // a reading that had one.
    reporter.tank_changed(tank_setting{3000, 500, 500, 300, "cyclindrical", false, 589.0486});
    EXPECT_EQ(reading_json(reporter.report(half)).find("fill_percent"), std::string::npos);
}

TEST(payloads, info_names_the_sensor_its_model_and_the_program) {
    session_start start = start_of("KD161A01", "KD0161");
    start.nickname = "Tank \"A\"";
    // The quotes in the nickname are escaped in the JSON text.
    EXPECT_EQ(info_json(start),
              R"({"sensor":"KD161A01","model":"KD0161 Quillaro Level","part_number":"KD0161",)"
              R"("nickname":"Tank \"A\"","program_version":"V1.2.1"})");
    // With an empty part number and no nickname, both keys are still present, as null.
    const nlohmann::json unknown = nlohmann::json::parse(info_json(start_of("A10K7QZE", "")));
    EXPECT_TRUE(unknown["part_number"].is_null());
    EXPECT_TRUE(unknown["nickname"].is_null());
}

TEST(payloads, a_serial_that_is_no_text_is_given_as_its_topic_level_which_decodes_to_its_bytes) {
    // A serial holding a byte that is not text.
    const std::string serial = std::string("QA\xE9") + "1";
    reading_reporter reporter;
    reporter.session_started(start_of(serial.c_str(), "KD0161"));
    const nlohmann::json reading =
        nlohmann::json::parse(reading_json(reporter.report(reading_of(int64_t{1}))));
    // sensor holds the percent-escaped topic level instead of the raw bytes, so the JSON stays
    // valid text.
    EXPECT_EQ(reading["sensor"], "QA%E91");
    EXPECT_EQ(nlohmann::json::parse(info_json(start_of(serial.c_str(), "KD0161")))["sensor"], "QA%E91");
    // Topic wildcards and the separator are escaped too, even in a serial that is all text.
    EXPECT_EQ(nlohmann::json::parse(info_json(start_of("QA#1/+", "KD0161")))["sensor"], "QA%231%2F%2B");
}

}  // namespace
}  // namespace halvenmark
