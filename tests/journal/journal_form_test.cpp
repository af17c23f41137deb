/*
 * Tests the journal's SQLite file as outside readers see it: the form number a reader reports, the
 * views' columns, the plans SQLite picks for them, and how raw lines are stored. The fixture adds
 * helpers that read one text result, collect the detail column of EXPLAIN QUERY PLAN, and export a
 * session in the range-history CSV format. Each test either copies a stored journal of an earlier
 * form into the folder and lets a journal open it, or records through the director on the
 * simulated bus. It then compares what journal_reader, the views and the exports give. scans_seen
 * traces one connection so a test can show that reading one session stepped through no whole
 * table.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "journal_export.h"
#include "journal_fixture.h"
#include "journal_replay_reads.h"
#include "session_history.h"
#include "sqlite_db.h"

namespace halvenmark {
namespace {

// The file as others read it: its views, its texts, and journals of the first form, which the
// program before form 2 wrote (fixtures/journal_form1.sqlite: session 1 a tank sensor "Tank1"
// in tank mode with max-fill 2700 of 3000 mm and 22 readings, session 2 the lidar in
// centimetres with 18, session 3 left unfinished with 12).
struct journal_form : testing::journal_fixture {
    // Must run before start() or any other journal write in this folder: copy_file with default
    // options fails with an exception when journal.sqlite already exists.
    void copy_first_form() {
        std::filesystem::copy_file(JOURNAL_FIXTURES "/journal_form1.sqlite", journal_path);
    }
    // Each call opens its own journal_reader, so it sees the file as it stands at that moment and
    // holds no connection afterwards.
    std::string query_text(const char* sql) { return journal_reader(journal_path).db().query_text(sql); }
    // How SQLite would run `sql`: the details of its plan, one a line.
    std::string plan(const std::string& sql) {
        journal_reader reader(journal_path);
        // EXPLAIN QUERY PLAN yields one row per step with columns id, parent, notused and detail;
        // only the detail text, column 3, is kept, so tests can match phrases such as SCAN or
        // USING INDEX.
        sqlite_statement steps(reader.db(), ("EXPLAIN QUERY PLAN " + sql).c_str());
        std::string found;
        while (steps.step()) found += std::string(steps.text(3)) + "\n";
        return found;
    }
    std::vector<std::string> exported_csv(int64_t id) {
        journal_reader reader(journal_path);
        // The same exported.csv is overwritten on each call, so earlier results live only in the
        // returned lines.
        const auto path = folder / "exported.csv";
        export_file file(path.string());
        // Precondition: the journal must hold session `id`, since the optional from session() is
        // dereferenced without a check.
        export_session(reader, *reader.session(id), export_format::range_history, file);
        EXPECT_EQ(file.finish(), "");
        return testing::lines_of(testing::file_text(path));
    }
};

TEST_F(journal_form, a_journal_of_the_first_form_reads_as_it_is) {
    copy_first_form();
    journal_reader reader(journal_path);
    // A journal_reader only reads, so the file keeps form 1 here; only a journal opening it moves
    // it to a later form.
    EXPECT_EQ(reader.version(), 1);
    const auto all = reader.sessions();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].identity.nickname, "Tank1");
    EXPECT_EQ(all[0].reading_count, 22);
    EXPECT_FALSE(all[2].ended.has_value());
    EXPECT_EQ(reader.final_setting(1).max_fill, 300);  // the offset, as the director holds it
    // With false, session_lines walks every line of the session rather than only its readings, so
    // the count must equal the summary's line_count.
    session_lines lines(reader, all[0], false);
    int64_t count = 0;
    while (lines.next()) ++count;
    EXPECT_EQ(count, all[0].line_count);
    const std::vector<std::string> csv = exported_csv(1);
    // The export shows the max-fill height, 3000 minus the offset 300, where final_setting gives
    // the offset itself.
    EXPECT_NE(std::find(csv.begin(), csv.end(), "Max Fill:, 2700"), csv.end());
}

TEST_F(journal_form, opening_a_journal_of_the_first_form_brings_it_to_the_second_and_keeps_every_session) {
    copy_first_form();
    {
        // What an earlier version could leave: the rows of a removed session 7.
        sqlite_db db(journal_path, sqlite_db::mode::read_write_create);
        // These rows belong to no session row; opening the file as a journal is expected to delete
        // them and to number the next session above 7.
        db.exec("INSERT INTO lines(session, time, line) VALUES(7, 1.0, 'R01000 T80')");
        db.exec("INSERT INTO unit_changes(session, time, unit, unit_text) VALUES(7, 1.0, 0, 'millimeter')");
    }
    // Taken before the upgrade so the comparison after it shows the export of an old session is
    // unchanged.
    const std::vector<std::string> before = exported_csv(1);
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
    // start() opens the copied file as a journal, which brings it to the current form before the
    // new session is written.
    start();
    readings(10);
    close_window();
    stop();

    journal_reader reader(journal_path);
    // The file skips from form 1 straight to form 3, the form this journal writes.
    EXPECT_EQ(reader.version(), 3);
    const auto all = reader.sessions();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].reading_count, 22);
    EXPECT_EQ(all[1].reading_count, 18);
    EXPECT_EQ(all[3].id, 8);  // past every number a row used
    EXPECT_EQ(all[3].reading_count, 10);
    EXPECT_EQ(query_whole("SELECT count(*) FROM lines WHERE session = 7"), 0);
    EXPECT_EQ(query_whole("SELECT count(*) FROM unit_changes WHERE session = 7"), 0);
    // After the upgrade tank_changes holds the max-fill height, 2700, while final_setting still
    // turns it back into the offset 300 (3000 minus 2700).
    EXPECT_EQ(query_whole("SELECT max_fill FROM tank_changes WHERE session = 1"), 2700);
    EXPECT_EQ(reader.final_setting(1).max_fill, 300);
    EXPECT_EQ(exported_csv(1), before);
    EXPECT_EQ(query_whole("SELECT count(*) FROM readings_view WHERE session = 1 AND unit = 'mm'"), 22);
    EXPECT_EQ(query_whole("SELECT count(*) FROM readings_view WHERE session = 2 AND unit = 'cm'"), 18);
    EXPECT_EQ(query_text("SELECT line FROM lines_view WHERE session = 1 LIMIT 1").substr(0, 1), "R");
    EXPECT_EQ(query_text("SELECT state FROM sessions_view WHERE session = 3"), "unfinished");
    // integrity_check returns the single row "ok" only when SQLite finds no corruption.
    EXPECT_EQ(query_text("PRAGMA integrity_check"), "ok");
}

TEST_F(journal_form, the_views_answer_with_iso_times_the_sensor_the_unit_and_the_range_in_millimetres) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
    start();
    send(queue_message("assign_sensor_nickname")
             .with("sn", std::string("S1"))
             .with("name", std::string("Tank1")));
    send(queue_message("change unit to cm").with("data", std::string("centimeters")));
    readings(5);
    close_window();
    // The first reading the window kept in memory, which the view's earliest row must match.
    const reading_record& first = director->data_to_log.at(0);

    journal_reader reader(journal_path);
    sqlite_statement view(
        reader.db(),
        "SELECT session, time, unix_time, sensor, nickname, range_mm, unit, line FROM readings_view "
        "ORDER BY unix_time LIMIT 1");
    ASSERT_TRUE(view.step());
    EXPECT_EQ(view.whole(0), 1);
    // The fixture's virtual clock starts on a whole second, so the first reading's ISO time
    // matches to the second and the 20th character is the dot before its fraction; the trailing Z
    // marks UTC.
    EXPECT_EQ(std::string(view.text(1)).substr(0, 20), "2024-01-31T12:00:00.");
    EXPECT_EQ(std::string(view.text(1)).back(), 'Z');
    EXPECT_EQ(view.real(2), first.time);
    EXPECT_EQ(view.text(3), "S1");
    EXPECT_EQ(view.text(4), "Tank1");
    // The view always gives millimetres while the window shows centimetres here: 1234 mm in the
    // view is 123.4 in the window.
    EXPECT_EQ(as_double(view.number(5)) / 10, as_double(first.range_value()));
    EXPECT_EQ(view.text(6), "cm");
    // The view's line is the raw serial line the window kept for this reading, found through its
    // stream_index.
    EXPECT_EQ(view.text(7), director->serial_stream_to_log[first.stream_index].data);
    EXPECT_EQ(query_text("SELECT started FROM sessions_view").substr(0, 19), "2024-01-31T12:00:00");
}

// fixtures/journal_form2.sqlite: what the program of form 2 wrote, session 1 of a tank sensor
// "KD161B01" with 49 lines, 23 of them readings.
TEST_F(journal_form, the_views_reach_one_session_and_an_hour_of_its_readings_without_reading_the_others) {
    // Runs the same checks on a journal created from nothing and on one brought from form 2; each
    // pass empties the folder first so the passes do not share a file.
    for (const bool second_form : {false, true}) {
        SCOPED_TRACE(second_form ? "brought from form 2" : "new");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (second_form) std::filesystem::copy_file(JOURNAL_FIXTURES "/journal_form2.sqlite", journal_path);
        // A journal built and flushed only to create or upgrade the file; it is destroyed at the
        // end of the statement, before the reader opens the file.
        journal(journal_path, {}, time).flush();
        EXPECT_EQ(journal_reader(journal_path).version(), 3);
        // The query docs/journal.md gives for one hour of one session.
        const std::string hour = plan(
            "SELECT time, range_mm, unit FROM readings_view WHERE session = 1 "
            "AND unix_time >= unixepoch('2024-01-31 12:00:00') AND unix_time < unixepoch('2024-01-31 "
            "13:00:00')");
        // The covering index answers both the session equality and the time range on an
        // expression, so no table row is read for the hour.
        EXPECT_NE(
            hour.find("USING COVERING INDEX lines_readings_by_time (session=? AND <expr>>? AND <expr><?)"),
            std::string::npos)
            << hour;
        const std::string lines = plan("SELECT * FROM lines_view WHERE session = 1");
        // One session's lines resolve to a rowid range, from its first line to its last.
        EXPECT_NE(lines.find("USING INTEGER PRIMARY KEY (rowid>? AND rowid<?)"), std::string::npos) << lines;
        for (const std::string& found : {hour, lines})
            EXPECT_EQ(found.find("SCAN"), std::string::npos) << found;
    }
    // After the loop the file is the one brought from form 2, so these counts check that its data
    // survived the upgrade.
    EXPECT_EQ(query_whole("SELECT count(*) FROM readings_view WHERE session = 1"), 23);
    EXPECT_EQ(query_whole("SELECT count(*) FROM lines_view WHERE session = 1"), 49);
    EXPECT_EQ(query_text("PRAGMA integrity_check"), "ok");
}

// The statements run on a connection that stepped through a table from end to end, by their
// SQL; the few rows of the schema's own table do not count.
class scans_seen {
public:
    // SQLITE_TRACE_PROFILE calls `finished` as each statement completes, passing the statement as
    // the third argument.
    explicit scans_seen(sqlite_db& db) : db_(db) {
        sqlite3_trace_v2(db_.handle(), SQLITE_TRACE_PROFILE, &scans_seen::finished, this);
    }
    // Unregisters the callback; the object must go before the connection closes and must not be
    // copied, since the callback holds `this`.
    ~scans_seen() { sqlite3_trace_v2(db_.handle(), 0, nullptr, nullptr); }
    std::vector<std::string> statements;

private:
    // Runs on SQLite's side during every finished statement of the connection; it only reads the
    // statement's counters.
    static int finished(unsigned, void* self, void* statement, void*) {
        auto* ran = static_cast<sqlite3_stmt*>(statement);
        const std::string sql = sqlite3_sql(ran);
        // SQLITE_STMTSTATUS_FULLSCAN_STEP counts forward steps taken in full table scans; passing
        // 0 leaves the counter unreset.
        if (sqlite3_stmt_status(ran, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0) > 0 &&
            sql.find("sqlite_schema") == std::string::npos)
            static_cast<scans_seen*>(self)->statements.push_back(sql);
        return 0;
    }
    sqlite_db& db_;
};

// The program's own readers, as the views do, reach a session's lines through its line range
// or the index of readings: one session is read without stepping through the others.
TEST_F(journal_form, the_programs_readers_read_one_session_without_scanning_the_journal) {
    // Session 2, a lidar session with 40 readings, lies between two sessions of 300, so a reader
    // scanning the tables would step through rows of the others.
    journal_ranges(std::vector<int64_t>(300, 1500), 0.1);
    journal_ranges(std::vector<int64_t>(40, 1200), 0.1, true);
    journal_ranges(std::vector<int64_t>(300, 1800), 0.1);
    const struct {
        const char* name;
        std::function<void(journal_reader&, const session_summary&)> read;
    } readers[] = {
        {"readings",
         [](journal_reader& r, const session_summary& s) {
             session_lines lines(r, s, true);
             while (lines.next()) {
             }
         }},
        {"lines",
         [](journal_reader& r, const session_summary& s) {
             session_lines lines(r, s, false);
             while (lines.next()) {
             }
         }},
        {"replay",
         [](journal_reader& r, const session_summary& s) {
             // first_line and last_line are dereferenced, so this reader needs a session that
             // recorded lines.
             every_session_line lines(r, s.id, *s.first_line, *s.last_line);
             while (lines.next()) {
             }
             settings_at_start(r, s.id);
         }},
        {"export",
         [this](journal_reader& r, const session_summary& s) {
             export_file file((folder / "exported.jsonl").string());
             export_session(r, s, export_format::jsonl, file);
             EXPECT_EQ(file.finish(), "");
         }},
        {"history",
         [](journal_reader& r, const session_summary& s) {
             session_history history(r, s.id);
             const auto times = history.reading_times();
             ASSERT_TRUE(times.has_value());
             EXPECT_EQ(history.view(times->first, times->second, 100).spans.size(), 40u);
         }},
    };
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.name);
        // A fresh reader for each case, so no cached statement or state carries from one case into
        // the next.
        journal_reader journal(journal_path);
        // The session is looked up before the tracer is attached, so only statements of the reader
        // under test are counted.
        const session_summary session = *journal.session(2);
        scans_seen scans(journal.db());
        reader.read(journal, session);
        EXPECT_EQ(scans.statements, std::vector<std::string>{});
    }
}

TEST_F(journal_form, lines_are_stored_as_text_where_they_are_text) {
    {
        journal book(journal_path, {}, time);
        book.session_started(session_start{
            time.now(), "0 - KD0161 Quillaro - S1", "S1", "KD0161 Quillaro", "KD0161", "", "V1.2.1", {}, {}});
        book.line_received(time.now(), "R01000 T80\r");
        // A NUL and a byte 0xff make this line invalid UTF-8, so it is stored as a blob.
        book.line_received(time.now(), std::string_view("YY\x10\x00\xff", 5));
        book.line_received(time.now(), "R\xe0\x82\xa9\r");  // an overlong form, no text
        book.session_ended(time.now());
    }
    EXPECT_EQ(query_text("SELECT group_concat(typeof(line)) FROM (SELECT line FROM lines ORDER BY id)"),
              "text,blob,blob");
    // Text lines keep their carriage return byte for byte.
    EXPECT_EQ(query_text("SELECT line FROM lines ORDER BY id LIMIT 1"), "R01000 T80\r");
}

TEST_F(journal_form, the_max_fill_height_is_stored_as_given) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
    start();
    // As the window and --tank send it: the offset, height minus max fill height.
    send(queue_message("tank_parameters_update")
             .with("tank_height", 3000.0)
             .with("tank_width", 500.0)
             .with("tank_length", 500.0)
             .with("tank_type", std::string("cyclindrical"))
             .with("max_fill", 300.0)
             .with("tank_flag", true));
    readings(3);
    close_window();
    // Stored as the height, 3000 minus the offset 300; final_setting gives the offset back.
    EXPECT_EQ(query_whole("SELECT max_fill FROM tank_changes ORDER BY id DESC LIMIT 1"), 2700);
    EXPECT_EQ(journal_reader(journal_path).final_setting(1).max_fill, 300);
}

}  // namespace
}  // namespace halvenmark
