#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "journal_fixture.h"
#include "journal_removal.h"
#include "session_history.h"
#include "summary_check.h"

namespace halvenmark {
namespace {

struct summaries : testing::journal_fixture {};

constexpr double day = 86400;

// Some 3.5 days of a lidar's readings at random ranges and random intervals.
TEST_F(summaries,
       equal_the_readings_counted_one_by_one_at_every_level_and_after_retention_trimmed_the_oldest) {
    std::mt19937_64 random(31);
    std::uniform_int_distribution<int64_t> range(0, 12000);
    std::vector<int64_t> ranges(30000);
    for (int64_t& r : ranges) r = range(random);
    journal_ranges(ranges, 10, true);
    testing::expect_summaries_match_readings(journal_path, 1);

    // As another program's removal trims the session it writes: a bounded step at a time.
    sqlite_db db(journal_path, sqlite_db::mode::read_write_create);
    session_locks locks(journal_path);
    journal_removal removal(db, journal_limits{uint64_t{1} << 30, 1}, removal_step_size{4999, 512});
    int steps = 0;
    while (removal.step(time.now(), 1, locks) != journal_removal::progress::done) {
        ++steps;
        testing::expect_summaries_match_readings(journal_path, 1);
    }
    EXPECT_GT(steps, 3);
    EXPECT_LT(db.query_whole("SELECT reading_count FROM sessions WHERE id = 1"), 10000);
}

// fixtures/journal_form2.sqlite: what the program of form 2 wrote, session 1 of 23 readings.
TEST_F(summaries, an_older_journal_opened_for_writing_gains_its_summaries_and_its_index) {
    std::filesystem::copy_file(JOURNAL_FIXTURES "/journal_form2.sqlite", journal_path);
    journal(journal_path, {}, time).flush();
    EXPECT_EQ(query_whole("SELECT count(*) FROM reading_summaries WHERE session = 1 AND level = 0"), 2);
    EXPECT_EQ(query_whole("SELECT count(*) FROM sqlite_schema WHERE name = 'lines_readings_by_time'"), 1);
    EXPECT_EQ(query_whole("SELECT count(*) FROM summary_builds"), 0);
    testing::expect_summaries_match_readings(journal_path, 1);
}

TEST_F(summaries, of_a_session_that_another_tool_added_readings_to_are_built_anew_on_its_first_view) {
    std::vector<int64_t> ranges(1000, 1000);
    const double first = journal_ranges(ranges, 1);
    {
        sqlite_db db(journal_path, sqlite_db::mode::read_write_create);
        db.exec(
            "INSERT INTO lines(session, time, line, range_mm, unit, volume, recorded_after) "
            "SELECT 1, time + 1000, line, 7000, unit, volume, recorded_after FROM lines "
            "WHERE session = 1 AND range_mm IS NOT NULL");
        db.exec(
            "UPDATE sessions SET last_line = (SELECT max(id) FROM lines), reading_count = 2000, "
            "line_count = (SELECT count(*) FROM lines) WHERE id = 1");
    }
    journal_reader reader(journal_path);
    session_history history(reader, 1);
    const history_view view = history.view(first, first + 3000, 100);
    int64_t readings = 0;
    double highest = 0;
    for (const history_span& span : view.spans) {
        readings += span.count;
        highest = std::max(highest, span.max_mm);
    }
    EXPECT_EQ(readings, 2000);
    EXPECT_EQ(highest, 7000);
    // Kept in the journal, for the next reader.
    testing::expect_summaries_match_readings(journal_path, 1);
}

}  // namespace
}  // namespace halvenmark
