#include <gtest/gtest.h>
#include <sys/stat.h>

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
    EXPECT_EQ(query_whole("SELECT count(*) FROM reading_summaries WHERE session = 1 AND level = 0"), 1);
    EXPECT_EQ(query_whole("SELECT count(*) FROM sqlite_schema WHERE name = 'lines_readings_by_time'"), 1);
    EXPECT_EQ(query_whole("SELECT count(*) FROM summary_builds"), 0);
    testing::expect_summaries_match_readings(journal_path, 1);
}

// 1000 readings of 1000 mm a second apart, as the program journalled them; then another tool
// adds 1000 more of 7000 mm after them, summarising nothing.
struct readings_added : testing::journal_fixture {
    double first = 0;

    readings_added() {
        first = journal_ranges(std::vector<int64_t>(1000, 1000), 1);
        sqlite_db db(journal_path, sqlite_db::mode::read_write_create);
        db.exec(
            "INSERT INTO lines(session, time, line, range_mm, unit, volume, recorded_after) "
            "SELECT 1, time + 1000, line, 7000, unit, volume, recorded_after FROM lines "
            "WHERE session = 1 AND range_mm IS NOT NULL");
        db.exec(
            "UPDATE sessions SET last_line = (SELECT max(id) FROM lines), reading_count = 2000, "
            "line_count = (SELECT count(*) FROM lines) WHERE id = 1");
    }
    // The whole session viewed: whether it shows all 2000 readings up to 7000 mm.
    bool viewed_whole() {
        journal_reader reader(journal_path);
        session_history history(reader, 1);
        int64_t readings = 0;
        double highest = 0;
        for (const history_span& span : history.view(first, first + 3000, 100).spans) {
            readings += span.range.count;
            highest = std::max(highest, span.range.max);
        }
        EXPECT_EQ(readings, 2000);
        EXPECT_EQ(highest, 7000);
        return readings == 2000 && highest == 7000;
    }
    int64_t summarised() {
        return query_whole("SELECT sum(count) FROM reading_summaries WHERE session = 1 AND level = 8");
    }
};

TEST_F(readings_added,
       a_session_whose_summaries_miss_readings_gets_them_on_its_first_view_kept_in_the_journal) {
    EXPECT_TRUE(viewed_whole());
    testing::expect_summaries_match_readings(journal_path, 1);
}

TEST_F(readings_added, a_viewer_that_may_not_write_the_journal_builds_the_summaries_for_itself) {
    // The folder open to all, as its log's files must be made by whoever reads a journal.
    ::chmod(journal_path.c_str(), 0444);
    ::chmod(folder.c_str(), 0777);
    const int status = testing::in_child([&] {
        // Permissions do not stop the superuser: the child gives that up first.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 10;
        return viewed_whole() ? 0 : 11;
    });
    ::chmod(folder.c_str(), 0755);
    ::chmod(journal_path.c_str(), 0644);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(summarised(), 1000);
}

}  // namespace
}  // namespace halvenmark
