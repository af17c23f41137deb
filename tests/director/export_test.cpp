/*
 * Checks the two file exports. save_range_history writes a CSV: a header with Excel serial start
 * and end times taken from tank_data, the version and the sensor; then tank parameters in tank
 * mode; then range rows; then the raw serial stream with CR and LF escaped; then "End of Log".
 * save_analog_envelope writes the envelope samples and the last debug line as sent. File names
 * come from the scripted save dialog, where nullopt means cancel. Dates are Excel serials in local
 * time, so the zone is pinned to UTC.
 */
#include <gtest/gtest.h>

#include "director_fixture.h"

namespace halvenmark {
namespace {

// 1706659200 / 86400 is 19753 days, and adding 25569 gives serial 45322. Noon adds 0.5. 13:00 adds
// 13/24, which is 0.541666… and shows as 0.54167.
constexpr double midnight = 1706659200.0;  // 31 January 2024, 00:00:00 UTC: 45322.0
constexpr double noon = 1706702400.0;      // 45322.5
constexpr double one_pm = noon + 3600;     // 45322.54167

struct exports : testing::director_fixture {
    // Runs after the fixture's members are built but before any test body, so every date written
    // here is read as UTC.
    exports() { testing::use_utc(); }

    std::filesystem::path out = folder / "out.csv";

    // Height, width, length and maximum fill are text, written exactly as typed. The start and end
    // times give the header serials 45322.0 and 45322.54167.
    tank_data tank() const { return tank_data{"3000", "500", "500", "2700", midnight, one_pm}; }

    // Records one accepted reading the way the routing does.
    void record_reading(double time, number_value range, number_value volume, const std::string& line) {
        // log_data copies the latest timestamp, range and volume into data_to_log, so these must
        // be set first. The raw line is logged separately into the serial stream.
        director.latest_timestamp = time;
        director.latest_range = range;
        director.latest_volume = volume;
        director.log_data();
        director.log_serial_stream(time, line);
    }

    std::vector<std::string> saved_history() {
        // The queued path is what the scripted save dialog returns for this save.
        ask.save_answers.push_back(out.string());
        director.save_range_history(tank());
        return testing::lines_of(testing::file_text(out));
    }
};

std::vector<std::string> header(const std::string& unit = "millimeter") {
    return {"Start Timestamp:,45322.0,Units are " + unit,
            "End Timestamp:,45322.54167,All times are in Excel time format,Use m/d/yyyy h:mm:ss to display "
            "these as numbers in Excel",
            "Halvenmark Version:,V1.2.1", "Sensor:, "};
}

std::vector<std::string> joined(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(exports, history_without_tank_mode_has_two_columns_and_escaped_stream) {
    record_reading(noon, int64_t{1234}, 0.0, "R1234\r");
    director.log_serial_stream(noon, "\n");
    record_reading(one_pm, 123.4, int64_t{0}, "R0123\r\n");
    // Escaping CR and LF as backslash letters keeps each stream entry on one CSV line. Without
    // tank mode there is no volume column. A whole range stays whole, and 123.4 prints as given.
    EXPECT_EQ(saved_history(), joined({header(),
                                       {"Range Data:", "Timestamp,Range", "45322.5,1234", "45322.54167,123.4",
                                        "", "", "Raw Serial Stream:", "Timestamp,Serial", "45322.5,R1234\\r",
                                        "45322.5,\\n", "45322.54167,R0123\\r\\n", "", "", "End of Log"}}));
    // The file ends with a newline after "End of Log".
    EXPECT_EQ(testing::file_text(out).back(), '\n');
    auto messages = posted();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].cmd, "clear_log");
    EXPECT_EQ(messages[1].get<std::string>("data"), "History Saved!\n");
}

TEST_F(exports, save_dialog_suggests_the_serial_date_name_csv_and_the_two_filters) {
    ask.save_answers.push_back(std::nullopt);
    director.save_range_history(tank());
    auto asked = ask.log();
    ASSERT_EQ(asked.size(), 1u);
    // The suggested name is the end time's serial, 45322.54167, with the point turned into a dash.
    // The clock reads noon, so the name does not come from the clock.
    EXPECT_EQ(asked[0].save_request.suggested_name, "45322-54167_range_history.csv");
    EXPECT_EQ(asked[0].save_request.default_extension, ".csv");
    ASSERT_EQ(asked[0].save_request.file_types.size(), 2u);
    EXPECT_EQ(asked[0].save_request.file_types[0].label, "All Files");
    EXPECT_EQ(asked[0].save_request.file_types[0].pattern, "*.*");
    EXPECT_EQ(asked[0].save_request.file_types[1].label, "Text Documents");
    EXPECT_EQ(asked[0].save_request.file_types[1].pattern, "*.txt");
    // Cancelled: nothing written, nothing posted.
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_TRUE(posted().empty());
}

// In tank mode the parameter block appears with ", " before each value, and a Volume column
// follows Range. range_unit appears in the header as set.
TEST_F(exports, tank_mode_adds_the_entries_as_typed_and_a_volume_column) {
    director.tank_flag = true;
    director.range_unit = "millimeters";
    record_reading(noon, int64_t{1500}, 353.43, "R1500\r");
    record_reading(noon, int64_t{16500}, int64_t{0}, "R16500\r");
    EXPECT_EQ(saved_history(),
              joined({header("millimeters"),
                      {"Tank Parameters:", "Height:, 3000", "Width:, 500", "Length:, 500", "Max Fill:, 2700",
                       "", "Range Data:", "Timestamp,Range,Volume", "45322.5,1500,353.43", "45322.5,16500,0",
                       "", "", "Raw Serial Stream:", "Timestamp,Serial", "45322.5,R1500\\r",
                       "45322.5,R16500\\r", "", "", "End of Log"}}));
}

// For KD0214 the third column is Brightness: the line's characters after its first five.
// "L01234567" gives 4567, and "L012365535" gives 65535.
TEST_F(exports, the_lidar_writes_its_strength_digits_as_brightness) {
    director.part_number = "KD0214";
    record_reading(noon, 1230.0, 0.0, "L01234567");
    record_reading(noon, 1230.0, 0.0, "L012365535");
    EXPECT_EQ(saved_history(),
              joined({header(),
                      {"Range Data:", "Timestamp,Range,Brightness", "45322.5,1230.0,4567",
                       "45322.5,1230.0,65535", "", "", "Raw Serial Stream:", "Timestamp,Serial",
                       "45322.5,L01234567", "45322.5,L012365535", "", "", "End of Log"}}));
}

TEST_F(exports, ranges_and_volumes_are_rounded_to_two_decimals_whole_numbers_stay_whole) {
    director.tank_flag = true;
    // 48.5826771653543 is written as 48.58, and 12.345 as 12.35.
    record_reading(noon, 48.5826771653543, 12.345, "R1234\r");
    auto lines = saved_history();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "45322.5,48.58,12.35"), lines.end());
}

TEST_F(exports, an_empty_history_still_gives_a_complete_file) {
    // With nothing recorded, every section heading and the closing line are still written.
    EXPECT_EQ(saved_history(), joined({header(),
                                       {"Range Data:", "Timestamp,Range", "", "",
                                        "Raw Serial Stream:", "Timestamp,Serial", "", "", "End of Log"}}));
}

TEST_F(exports, a_file_that_cannot_be_written_is_reported_and_nothing_is_lost) {
    record_reading(noon, int64_t{1234}, 0.0, "R1234\r");
    ask.save_answers.push_back((folder / "no_such_folder" / "x.csv").string());
    // The folder does not exist, so writing fails. Two error boxes show instead of a message to
    // the window. Both logs keep their entries, so the operator can save again.
    director.save_range_history(tank());
    // Two boxes, as for every error that shows the technical text: the explanation, then
    // the error's text.
    auto errors = ask.errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].title, "ERROR");
    EXPECT_EQ(errors[0].text,
              "The file could not be saved; nothing recorded was lost.\n"
              "After this one, a messagebox will appear with the technical error message.\n");
    EXPECT_EQ(errors[1].title, "ERROR");
    EXPECT_NE(errors[1].text.find("no_such_folder"), std::string::npos);
    EXPECT_EQ(errors[1].text.back(), '\n');
    EXPECT_TRUE(posted().empty());
    EXPECT_EQ(director.data_to_log.size(), 1u);
    EXPECT_EQ(director.serial_stream_to_log.size(), 1u);
}

TEST_F(exports, an_empty_envelope_is_refused_without_a_file_dialog) {
    // No envelope samples are held, so an error box is shown and no save dialog opens.
    director.save_analog_envelope();
    auto asked = ask.log();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, "error");
    EXPECT_EQ(asked[0].title, "ERROR");
    EXPECT_EQ(
        asked[0].text,
        "Please toggle 'Analog Envelope Display' and allow data to be captured before attempting to save "
        "Analog Envelope data.\n");
}

// The "Unix Timestamp:" line holds the clock's Excel serial. Samples go one per line. The debug
// line is written unescaped, so its CR lands in the file.
TEST_F(exports, the_envelope_file_holds_the_samples_and_the_line_unescaped) {
    director.most_recent_saveable_ae = {0, 17, 255};
    director.most_recent_saveable_debug_range = "v 123 456\r";
    ask.save_answers.push_back(out.string());
    director.save_analog_envelope();
    EXPECT_EQ(ask.log()[0].save_request.suggested_name, "45322-5_analog_envelope.csv");
    EXPECT_EQ(testing::file_text(out),
              "Unix Timestamp:,45322.5\nHalvenmark Version:,V1.2.1\nSensor:,\n\nRaw AE:\n0\n17\n255\n\n"
              "Raw Serial Stream:\nv 123 456\r\n\n\nEnd of Log\n");
    auto messages = posted();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].get<std::string>("data"), "Envelope Saved!\n");
}

TEST_F(exports, a_whole_day_date_keeps_its_point_zero_in_the_name) {
    // Moves the clock to the next UTC midnight, serial 45323.0. The ".0" becomes "-0" in the name.
    time.advance(midnight + 86400 - time.now());
    director.most_recent_saveable_ae = {1};
    director.save_analog_envelope();
    EXPECT_EQ(ask.log()[0].save_request.suggested_name, "45323-0_analog_envelope.csv");
}

}  // namespace
}  // namespace halvenmark
