/*
 * Records with the director on the simulated bus and checks what the journal holds against what
 * the window keeps in memory. Sessions follow connections, and each line and reading must match
 * the window's lists. Unit and tank settings are written only when they change, and lidar lines
 * the window passes over are kept and marked skipped. A batching test fixes when queued entries
 * are written. A parameterised fixture saves a session with "Save History", closes the window and
 * exports the session, and the two files must agree line for line except for the end timestamp,
 * across units, tank mode and sensor kinds. It also covers exports after a unit change and the
 * JSON Lines form.
 */
#include <gtest/gtest.h>

#include "journal_export.h"
#include "journal_fixture.h"
#include "nlohmann/json.hpp"
#include "reading_report.h"

namespace halvenmark {
namespace {

using recording = testing::journal_fixture;

// The window's tank message; max_fill is the offset, height minus 2700, so the default height of
// 3000 sends 300 and the journal stores a max-fill height of 2700.
queue_message tank_update(bool tank_mode, double height = 3000) {
    return queue_message("tank_parameters_update")
        .with("tank_height", height)
        .with("tank_width", 500.0)
        .with("tank_length", 500.0)
        .with("tank_type", std::string("cyclindrical"))
        .with("max_fill", height - 2700)
        .with("tank_flag", tank_mode);
}

TEST_F(recording, a_session_holds_the_sensor_and_every_line_and_reading_recorded_in_memory) {
    bus.attach_ultrasonic(
        {.part_number = "KD0161", .serial = "S1", .target = sim::target_path::tank(3000, 500, 20)});
    start();
    send(queue_message("assign_sensor_nickname")
             .with("sn", std::string("S1"))
             .with("name", std::string("Tank1")));
    readings(100);
    close_window();

    auto all = sessions();
    ASSERT_EQ(all.size(), 1u);
    const session_summary& s = all[0];
    EXPECT_EQ(s.identity.connection_name, "0 - KD0161 Quillaro - S1");
    EXPECT_EQ(s.identity.serial_number, "S1");
    EXPECT_EQ(s.identity.description, "KD0161 Quillaro");
    EXPECT_EQ(s.identity.part_number, "KD0161");
    EXPECT_EQ(s.identity.nickname, "Tank1");
    EXPECT_EQ(s.identity.program_version, "V1.2.1");
    EXPECT_TRUE(s.ended.has_value());
    ASSERT_EQ(director->data_to_log.size(), 100u);
    // Equal counts show the journal holds every reading the window kept and no more; readings(100)
    // stops as soon as 100 are in memory.
    EXPECT_EQ(s.reading_count, static_cast<int64_t>(director->data_to_log.size()));
    EXPECT_EQ(s.line_count, static_cast<int64_t>(director->serial_stream_to_log.size()));

    journal_reader reader(journal_path);
    session_lines lines(reader, s, false);
    size_t line = 0, reading = 0;
    // Walks the journal's lines in order against the window's stream; `reading` advances only on
    // reading lines, so both lists must line up one to one.
    while (lines.next()) {
        ASSERT_LT(line, director->serial_stream_to_log.size());
        const stream_entry kept = director->serial_stream_to_log[line++];
        EXPECT_EQ(lines.time(), kept.time);
        EXPECT_EQ(lines.line(), kept.data);
        if (!lines.is_reading()) continue;
        const reading_record& record = director->data_to_log[reading++];
        EXPECT_EQ(lines.recorded(), record.time);
        // The journal keeps millimetres and the session's unit; converting back must give exactly
        // the value the window recorded.
        EXPECT_EQ(range_in_unit(lines.range_mm(), lines.unit()), record.range_value());
        EXPECT_EQ(lines.volume(), record.volume_value());
    }
    EXPECT_EQ(line, director->serial_stream_to_log.size());
    EXPECT_EQ(reading, director->data_to_log.size());
}

TEST_F(recording, each_connection_is_a_session_ended_when_the_sensor_goes) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
    start();
    readings(5);
    // Choosing a sensor again, even the same one, closes the first session and opens a second.
    send(queue_message("select_a_new_sensor"));
    cycles(3);
    send(queue_message("sensor_selection_result").with("data", std::string("0 KD0161 Quillaro S1")));
    readings(5);
    bus.unplug("S1");
    cycles(3);
    // The window is not closed here, so the journal's queued entries are flushed by hand before
    // reading.
    book->flush();

    auto all = sessions();
    ASSERT_EQ(all.size(), 2u);
    for (const session_summary& s : all) {
        EXPECT_TRUE(s.ended.has_value()) << s.id;
        EXPECT_GT(s.reading_count, 0) << s.id;
    }
    // The first session ends no later than the second starts; sessions do not overlap.
    EXPECT_LE(*all[0].ended, all[1].started);
}

TEST_F(recording, unit_and_tank_changes_are_journalled_once_each_as_they_happen) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
    start();
    cycles(5);
    // Three identical updates must add one row and the switch to tank mode one more: with the
    // start's row, three in tank_changes.
    for (int i = 0; i < 3; ++i) send(tank_update(false));  // the window repeats it twice a second
    send(tank_update(true));
    send(queue_message("change unit to cm").with("data", std::string("centimeters")));
    send(queue_message("change unit to cm").with("data", std::string("centimeters")));
    cycles(5);
    close_window();

    journal_reader reader(journal_path);
    // The session's start brings the first of each.
    EXPECT_EQ(reader.db().query_whole("SELECT count(*) FROM tank_changes"), 3);
    EXPECT_EQ(reader.db().query_whole("SELECT count(*) FROM unit_changes"), 2);
    const journal_setting last = reader.final_setting(1);
    EXPECT_TRUE(last.tank_mode);
    EXPECT_EQ(last.height, 3000);
    // The offset: height 3000 minus the 2700 that tank_update subtracts.
    EXPECT_EQ(last.max_fill, 300);
    EXPECT_EQ(last.unit, display_unit::centimetres);
    EXPECT_EQ(last.unit_text, "centimeters");
}

TEST_F(recording, every_line_of_a_fast_sensor_is_journalled_while_the_window_keeps_its_readings) {
    bus.attach_lidar({.serial = "S1", .target = sim::target_path::tank(3000, 500, 20)});  // 100 frames/s
    start();
    readings(50);
    close_window();

    const session_summary s = sessions().at(0);
    journal_reader reader(journal_path);
    const int64_t skipped = reader.db().query_whole("SELECT count(*) FROM lines WHERE skipped = 1");
    // The window takes one reading in ten; the journal has the other nine as well.
    EXPECT_EQ(s.reading_count, 50);
    // Nine skipped lines per kept reading would give 450; 400 allows for lines at the edges of the
    // session.
    EXPECT_GE(skipped, 8 * 50);
    EXPECT_EQ(s.line_count, static_cast<int64_t>(director->serial_stream_to_log.size()) + skipped);
    // At least 95 lines per second of session, close to the simulated lidar's 100 frames a second.
    EXPECT_GE(static_cast<double>(s.line_count), 95 * (s.last_time - s.started));
    EXPECT_EQ(director->data_to_log.size(), 50u);
    EXPECT_EQ(reader.db().query_whole("SELECT count(*) FROM lines_view WHERE kind = 'skipped'"), skipped);
}

TEST(journal_batching,
     a_batch_is_written_when_its_oldest_entry_is_three_quarters_of_a_second_old_or_many_wait) {
    using steady = std::chrono::steady_clock;
    const steady::time_point oldest{};
    struct row {
        size_t waiting;
        std::chrono::milliseconds age;
        bool due;
    };
    // The bounds: 749 ms is not due and 750 ms is; 4095 waiting entries are not due and 4096 are,
    // whatever their age.
    for (const row& r :
         {row{1, std::chrono::milliseconds(0), false}, row{1, std::chrono::milliseconds(749), false},
          row{1, std::chrono::milliseconds(750), true}, row{4095, std::chrono::milliseconds(10), false},
          row{4096, std::chrono::milliseconds(0), true}, row{9000, std::chrono::milliseconds(1), true}})
        EXPECT_EQ(journal::batch_due(r.waiting, oldest, oldest + r.age), r.due)
            << r.waiting << " " << r.age.count();
}

// The export of a session against the file "Save History" wrote for the same readings.
struct export_case {
    const char* name;
    // Compared with lidar_part_number to choose which simulated sensor is attached.
    const char* part;  // "KD0214": the lidar
    // nullptr means no unit message is sent, so the sensor's own unit applies.
    const char* unit_cmd;
    const char* unit_text;
    bool tank_mode;
};

struct export_matches_save_history : testing::journal_fixture, ::testing::WithParamInterface<export_case> {
    std::vector<std::string> exported(int64_t id, export_format format) {
        journal_reader reader(journal_path);
        const auto session = reader.session(id);
        EXPECT_TRUE(session.has_value());
        const auto path = folder / "exported";
        export_file file(path.string());
        export_session(reader, *session, format, file);
        EXPECT_EQ(file.finish(), "");
        return testing::lines_of(testing::file_text(path));
    }
    // "Save History" with the session's start for the window's, the window closed, and the
    // session exported: the lines of the saved file and of the export.
    std::pair<std::vector<std::string>, std::vector<std::string>> save_close_and_export() {
        // Flushed first so the session row exists when sessions() reads it.
        book->flush();
        const session_summary session = sessions().at(0);
        const auto saved = folder / "saved.csv";
        ask.save_answers.push_back(saved.string());
        // The saved range runs from the journal's session start to now, so Save History and the
        // export cover the same readings.
        director->save_range_history(tank_data{"3000", "500", "500", "2700", session.started, time.now()});
        // Closed after saving, so the export sees the session ended.
        close_window();
        return {testing::lines_of(testing::file_text(saved)),
                exported(session.id, export_format::range_history)};
    }
};

TEST_P(export_matches_save_history, but_for_the_end_timestamp) {
    const export_case& c = GetParam();
    if (std::string(c.part) == lidar_part_number) {
        bus.attach_lidar({.serial = "S1", .target = sim::target_path::tank(3000, 500, 20)});
    } else {
        bus.attach_ultrasonic(
            {.part_number = c.part, .serial = "S1", .target = sim::target_path::tank(3000, 500, 20)});
    }
    start();
    if (c.unit_cmd != nullptr) send(queue_message(c.unit_cmd).with("data", std::string(c.unit_text)));
    send(tank_update(c.tank_mode));
    readings(200);
    const auto [expected, actual] = save_close_and_export();
    ASSERT_EQ(director->data_to_log.size(), 200u);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        if (i != 1) {
            EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
        }
    // rfind from position 0 returning 0 checks only that the line starts with the label.
    EXPECT_EQ(actual[1].rfind("End Timestamp:,", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    forms_and_units, export_matches_save_history,
    ::testing::Values(
        export_case{"plain_before_any_unit_button", "KD0161", nullptr, nullptr, false},
        export_case{"plain_centimetres", "KD0161", "change unit to cm", "centimeters", false},
        export_case{"plain_inches_from_an_inch_sensor", "KD0101", "change unit to inches", "inches", false},
        export_case{"tank_millimetres", "KD0161", "change unit to mm", "millimeters", true},
        export_case{"tank_centimetres_from_a_centimetre_sensor", "KD0111", "change unit to cm", "centimeters",
                    true},
        export_case{"tank_inches", "KD0161", "change unit to inches", "inches", true},
        export_case{"lidar_brightness", "KD0214", nullptr, nullptr, false},
        export_case{"lidar_tank_centimetres", "KD0214", "change unit to cm", "centimeters", true}),
    [](const ::testing::TestParamInfo<export_case>& info) { return std::string(info.param.name); });

TEST_F(export_matches_save_history, a_unit_change_within_a_session_converts_the_earlier_readings) {
    bus.attach_ultrasonic(
        {.part_number = "KD0161", .serial = "S1", .target = sim::target_path::tank(3000, 500, 20)});
    start();
    readings(100);
    std::vector<number_value> before;
    // The window's values before the unit change, in millimetres, for checking their conversion in
    // the export.
    for (const reading_record& r : director->data_to_log) before.push_back(r.range_value());
    // As the window does on the "cm" button.
    send(queue_message("change unit to cm").with("data", std::string("centimeters")));
    send(queue_message("clear_history"));
    readings(100);
    const auto [expected, actual] = save_close_and_export();
    // Save History holds the readings since the clear; the export holds those before it too,
    // in centimetres.
    const size_t first_reading = 6;  // after the header and "Timestamp,Range"
    // The export holds the readings from before the clear as well, so it is longer than the saved
    // file by twice their count.
    ASSERT_EQ(actual.size(), expected.size() + 2 * before.size());
    EXPECT_EQ(actual[0], expected[0]);
    for (size_t i = 0; i < before.size(); ++i) {
        const std::string line = actual[first_reading + i];
        // The earlier millimetre readings appear divided by 10 and rounded to two decimals: 1234
        // mm gives 123.4.
        const double cm = as_double(before[i]) / 10;
        EXPECT_EQ(line.substr(line.find(',') + 1), number_text(round_decimals(cm, 2))) << line;
    }
    // Past the earlier readings, the export's lines are those of the saved file, shifted by their
    // count.
    for (size_t i = first_reading; i < first_reading + director->data_to_log.size(); ++i)
        EXPECT_EQ(actual[i + before.size()], expected[i]);
}

TEST_F(export_matches_save_history, jsonl_has_the_reading_object_of_each_reading_numbered_in_the_session) {
    bus.attach_lidar({.serial = "S1", .target = sim::target_path::tank(3000, 500, 20)});
    start();
    readings(100);
    close_window();

    const auto lines = exported(1, export_format::jsonl);
    ASSERT_EQ(lines.size(), director->data_to_log.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto object = nlohmann::json::parse(lines[i]);
        const reading_record& record = director->data_to_log[i];
        const std::string_view line = director->serial_stream_to_log[record.stream_index].data;
        EXPECT_EQ(object.at("sensor"), "S1");
        // seq counts the session's readings from 1, not its lines.
        EXPECT_EQ(object.at("seq"), i + 1);
        EXPECT_EQ(object.at("time"), iso_utc_time(record.time));
        EXPECT_EQ(object.at("range").get<double>(), record.range);
        EXPECT_EQ(object.at("range").is_number_integer(), record.range_is_whole);
        EXPECT_EQ(object.at("unit"), "mm");
        EXPECT_EQ(object.at("target"), true);
        // The brightness equals the integer read from the raw lidar line from its sixth character
        // on.
        EXPECT_EQ(object.at("brightness"), std::stoll(std::string(line.substr(5))));
        // Seven keys exactly, so no field beyond those checked slips into the object.
        EXPECT_EQ(object.size(), 7u) << lines[i];
    }
}

}  // namespace
}  // namespace halvenmark
