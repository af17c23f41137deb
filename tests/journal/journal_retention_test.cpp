/*
 * Tests how the journal drops sessions to stay within an age limit in days and a size limit in
 * bytes. The fixture records whole sessions through a director fed by a simulated ultrasonic
 * sensor. `retain` runs a journal_removal to the end on its own database handle and session_locks,
 * as a separate program would, and reports which session ids disappeared. Other tests cover the
 * current session losing only its oldest lines, the hourly round, removal in bounded steps, a
 * reader pinning the log, an interrupted removal finished at the next start, and the mode of the
 * lock file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "journal_file.h"
#include "journal_fixture.h"
#include "journal_removal.h"
#include "session_locks.h"
#include "sqlite_db.h"
#include "summary_check.h"

namespace halvenmark {
namespace {

// Seconds in a day: ages in journal_limits count in days, and the tests move the fixture's clock
// in multiples of this.
constexpr double day = 86400;

struct retention : testing::journal_fixture {
    // Attached once for the fixture; the tests then plug and unplug it by its serial "S1".
    retention() { bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"}); }

    // One session of `count` readings per start time, `days_apart` days apart, each ended.
    void journal_sessions(int sessions, double days_apart, size_t count = 200) {
        // The journal uses default limits so nothing is removed while sessions are made; it is
        // reset at the end so the file is closed before a test opens it again.
        book = std::make_unique<journal>(journal_path, journal_limits{}, time);
        for (int i = 0; i < sessions; ++i) {
            bus.plug("S1");
            // A new director for each session, destroyed before the unplug and the clock's
            // advance. For journal_sessions(3, 40) the sessions end on days 0, 40 and 80 and the
            // clock stops at day 120.
            director = std::make_unique<directorClass>(director_context{
                to_ui, from_ui, bus, time, ask, (folder / "sensor_memory.json").string(), {book.get()}});
            readings(count);
            close_window();
            director.reset();
            bus.unplug("S1");
            time.advance(days_apart * day);
        }
        book.reset();
    }
    std::vector<int64_t> session_ids() {
        std::vector<int64_t> ids;
        for (const session_summary& s : sessions()) ids.push_back(s.id);
        return ids;
    }
    int64_t count(const char* sql) { return query_whole(sql); }
    // Removal to the end as another program would run it, which holds no session; the
    // sessions it removed.
    std::vector<int64_t> retain(const journal_limits& limits, int64_t current_session = 0) {
        // std::set_difference needs both lists in the same ascending order, as session_ids gives
        // them here.
        const std::vector<int64_t> before = session_ids();
        {
            // The inner scope closes the handle and the locks before the remaining ids are read,
            // so the count sees the finished removal.
            sqlite_db db(journal_path, sqlite_db::mode::read_write_create);
            session_locks locks(journal_path);
            journal_removal removal(db, limits);
            // The default current_session of 0 holds no session; a test that passes an id keeps
            // that session, which only loses lines.
            while (removal.step(time.now(), current_session, locks) != journal_removal::progress::done) {
            }
        }
        std::vector<int64_t> removed;
        const std::vector<int64_t> after = session_ids();
        std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                            std::back_inserter(removed));
        return removed;
    }
};

TEST_F(retention, sessions_past_the_age_go_oldest_first_when_the_journal_opens_and_it_says_so) {
    journal_sessions(3, 40);  // ended on days 0, 40 and 80; now is day 120
    ::testing::internal::CaptureStdout();
    // 1 << 30 bytes is the "1024 MiB" in the message. At day 120, session 1 is 120 days old, past
    // 90; session 2 is 80 days old and stays.
    start(journal_limits{uint64_t{1} << 30, 90});
    book->flush();
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(session_ids(), (std::vector<int64_t>{2, 3}));
    // The session's rows go from every table, not only from sessions.
    EXPECT_EQ(count("SELECT count(*) FROM lines WHERE session = 1"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM unit_changes WHERE session = 1"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tank_changes WHERE session = 1"), 0);
    EXPECT_GT(count("SELECT count(*) FROM lines WHERE session = 2"), 0);
    EXPECT_NE(said.find("Journal: removed session 1 to stay within 1024 MiB and 90 days\n"),
              std::string::npos)
        << said;
}

TEST_F(retention, a_session_is_as_old_as_its_end_not_its_start) {
    bus.plug("S1");
    // The session starts on day 0 and ends on day 100 with its second batch of readings.
    start();
    readings(20);
    time.advance(100 * day);  // a sensor left plugged in for months
    readings(20);
    close_window();
    stop();
    time.advance(1 * day);
    // One day after its end it is one day old. If age counted from the start it would be 101 days
    // old and would already go.
    EXPECT_EQ(retain(journal_limits{uint64_t{1} << 30, 90}), std::vector<int64_t>{});
    time.advance(90 * day);
    // Now 91 days past its end, one more than the 90-day limit.
    EXPECT_EQ(retain(journal_limits{uint64_t{1} << 30, 90}), std::vector<int64_t>{1});
}

TEST_F(retention, past_the_size_the_oldest_sessions_go_until_it_fits) {
    journal_sessions(4, 1, 2000);
    uint64_t used;
    {
        sqlite_db db(journal_path, sqlite_db::mode::read_only);
        used = journal_used_bytes(db);
    }
    // One byte under what four sessions use, so removing the oldest is enough; the test expects
    // exactly one removal.
    const journal_limits limits{used - 1, 90};
    EXPECT_EQ(retain(limits), std::vector<int64_t>{1});
    sqlite_db db(journal_path, sqlite_db::mode::read_only);
    EXPECT_LE(journal_used_bytes(db), limits.max_bytes);
    EXPECT_EQ(session_ids(), (std::vector<int64_t>{2, 3, 4}));
}

TEST_F(retention, the_current_session_stays_whatever_the_limits_losing_only_its_oldest_lines) {
    journal_sessions(3, 1);
    // With both limits at zero every other session goes, and session 2 stays only because it is
    // passed as current.
    EXPECT_EQ(retain(journal_limits{0, 0}, 2), (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(session_ids(), (std::vector<int64_t>{2}));
    const session_summary s = sessions().at(0);
    EXPECT_EQ(s.line_count, count("SELECT count(*) FROM lines WHERE session = 2"));
    // Its readings were all older than the zero-day limit, so none remain and first_line is empty.
    EXPECT_EQ(s.reading_count, 0);
    EXPECT_FALSE(s.first_line.has_value());
}

TEST_F(retention, removed_sessions_give_their_room_back_to_the_disk) {
    journal_sessions(3, 1, 3000);
    const auto before = std::filesystem::file_size(journal_path);
    // The expected file size below half of before shows that freed pages return to the disk rather
    // than stay as free space in the file.
    retain(journal_limits{0, 90}, 3);
    EXPECT_LT(std::filesystem::file_size(journal_path), before / 2);
}

TEST_F(retention, session_numbers_are_never_given_twice) {
    journal_sessions(2, 1);
    // After both sessions are gone, the next one must get 3, not 1.
    EXPECT_EQ(retain(journal_limits{0, 90}), (std::vector<int64_t>{1, 2}));
    journal_sessions(1, 1);
    EXPECT_EQ(session_ids(), (std::vector<int64_t>{3}));
}

TEST(session_locks, a_session_held_by_one_writer_is_seen_held_by_another_until_let_go) {
    const std::string path = (testing::fresh_folder("session_locks") / "journal.sqlite").string();
    session_locks mine(path), theirs(path);
    // hold replaces whatever this holder held before, and hold(0) lets go: after hold(6), 5 is no
    // longer seen as held.
    mine.hold(5);
    EXPECT_TRUE(theirs.held_elsewhere(5));
    // A holder does not see its own session as held elsewhere.
    EXPECT_FALSE(mine.held_elsewhere(5));
    EXPECT_FALSE(theirs.held_elsewhere(6));
    mine.hold(6);
    EXPECT_FALSE(theirs.held_elsewhere(5));
    EXPECT_TRUE(theirs.held_elsewhere(6));
    mine.hold(0);
    EXPECT_FALSE(theirs.held_elsewhere(6));
}

TEST_F(retention, another_programs_live_session_stays_whatever_this_ones_limits) {
    bus.plug("S1");
    start();
    readings(50);
    book->flush();
    {
        // A second program on the same journal, its limits at nothing.
        journal other(journal_path, journal_limits{0, 0}, time);
        other.session_started(session_start{
            time.now(), "1 - KD0161 Quillaro - S2", "S2", "KD0161 Quillaro", "KD0161", "", "V1.2.1", {}, {}});
        other.line_received(time.now(), "R01000 T80\r");
        other.session_ended(time.now());
        other.flush();
    }
    readings(50);
    close_window();
    const auto all = sessions();
    // The test expects session 1 untouched, with all 100 readings from both sides of the other
    // program's run.
    ASSERT_GE(all.size(), 1u);
    EXPECT_EQ(all[0].id, 1);
    EXPECT_EQ(all[0].identity.serial_number, "S1");
    EXPECT_EQ(all[0].reading_count, 100);
    EXPECT_EQ(count("SELECT count(*) FROM lines WHERE session = 1 AND range_mm IS NOT NULL"), 100);
    for (const session_summary& s : all)
        if (s.id != 1) EXPECT_EQ(s.identity.serial_number, "S2");
}

TEST_F(retention, the_session_being_written_loses_its_oldest_lines_to_stay_within_the_size) {
    // At a frame rate of 1000, each readings(100) gives some 10000 lines, enough to pass the
    // smallest size limit many times over 30 rounds.
    bus.attach_lidar({.serial = "L1", .frame_rate = 1000, .target = sim::target_path::tank(3000, 500, 20)});
    bus.unplug("S1");
    const journal_limits limits{journal_limits::least_bytes, 90};
    ::testing::internal::CaptureStdout();
    start(limits);
    uintmax_t largest = 0;
    for (int round = 0; round < 30; ++round) {
        readings(100);  // ten seconds of the lidar: some 10000 lines
        book->flush();
        largest = std::max(largest, file_and_log_bytes());
    }
    close_window();
    const std::string said = ::testing::internal::GetCapturedStdout();
    // The file with its log, at the smallest limit too.
    EXPECT_LE(largest, limits.max_bytes + (uint64_t{1} << 20));
    EXPECT_NE(said.find("Journal: removed the oldest "), std::string::npos) << said.substr(0, 2000);
    const session_summary s = sessions().at(0);
    EXPECT_EQ(s.line_count, count("SELECT count(*) FROM lines WHERE session = 1"));
    EXPECT_EQ(s.reading_count, count("SELECT count(*) FROM lines WHERE session = 1 AND range_mm NOT NULL"));
    // After trimming, the session's first and last line ids and counts must match what is left in
    // the lines table.
    EXPECT_EQ(s.first_line, count("SELECT min(id) FROM lines WHERE session = 1"));
    EXPECT_EQ(s.last_line, count("SELECT max(id) FROM lines WHERE session = 1"));
    EXPECT_LT(s.reading_count, 3000);
    EXPECT_TRUE(s.ended.has_value());
    // Its summaries followed its lines out, while it was written.
    testing::expect_summaries_match_readings(journal_path, 1);
}

TEST_F(retention,
       the_hourly_round_runs_on_the_journals_clock_and_trims_what_the_session_being_written_outlived) {
    bus.plug("S1");
    ::testing::internal::CaptureStdout();
    // An age limit of one day with the size limit far away, so only age trims.
    start(journal_limits{uint64_t{1} << 30, 1});
    readings(30);
    book->flush();
    // After 1.5 days the first 30 readings are more than a day old while the session is still
    // being written.
    time.advance(1.5 * day);  // the sensor stays plugged in
    readings(20);
    book->flush();  // the first commit an hour after the last round begins the next
    close_window();
    const std::string said = ::testing::internal::GetCapturedStdout();
    const session_summary s = sessions().at(0);
    // Only the 20 readings taken after the advance remain; the message names the 30 that went.
    EXPECT_EQ(s.reading_count, 20);
    EXPECT_EQ(s.line_count, count("SELECT count(*) FROM lines WHERE session = 1"));
    EXPECT_EQ(s.first_line, count("SELECT min(id) FROM lines WHERE session = 1"));
    EXPECT_NE(said.find("Journal: removed the oldest "), std::string::npos) << said;
    EXPECT_NE(said.find(" (30 readings) of session 1 to stay within 1024 MiB and 1 days\n"),
              std::string::npos)
        << said;
}

TEST_F(retention, removal_goes_in_steps_within_the_old_file_and_a_few_mib_of_log_and_ends_within_the_limit) {
    journal_old_sessions(8, 20000, 10);
    const uintmax_t before = file_and_log_bytes();
    // Half the starting size, so removal must free about half the file.
    const journal_limits limits{before / 2, 90};
    std::string note;
    const auto db = open_journal_for_writing(journal_path, time.now(), note);
    session_locks locks(journal_path);
    journal_removal removal(*db, limits);
    int steps = 0;
    uintmax_t largest = 0;
    while (removal.step(time.now(), 0, locks) != journal_removal::progress::done) {
        ++steps;
        largest = std::max(largest, file_and_log_bytes());
    }
    EXPECT_GE(steps, 10);
    // During removal the file plus its log may grow by at most 3 MiB above the starting size.
    EXPECT_LE(largest, before + (uint64_t{3} << 20));
    EXPECT_LE(std::filesystem::file_size(journal_path), limits.max_bytes);
    // No free pages are left in the file at the end.
    EXPECT_EQ(db->query_whole("PRAGMA freelist_count"), 0);
    // The next commit starts the log anew and cuts it back to less than a MiB: with the file
    // within the limit, recording goes on within the limit and a MiB.
    db->exec("UPDATE sessions SET ended = ended + 0 WHERE id = 8");
    EXPECT_LE(file_and_log_bytes() - std::filesystem::file_size(journal_path), uintmax_t{1} << 20);
    const std::vector<std::string> said = removal.take_report().texts(limits);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("removed sessions 1, 2, 3", 0), 0u) << said[0];
}

TEST_F(retention, a_reader_that_holds_on_to_the_log_holds_removal_back_rather_than_letting_the_log_grow) {
    journal_old_sessions(4, 20000, 10);
    std::string note;
    const auto db = open_journal_for_writing(journal_path, time.now(), note);
    session_locks locks(journal_path);
    journal_removal removal(*db, journal_limits{0, 90});
    journal_reader reader(journal_path);
    // An open transaction with a read keeps a snapshot. The first step still returns more; the
    // second returns log_in_use and leaves the size unchanged until the COMMIT.
    reader.db().exec("BEGIN");
    reader.db().query_whole("SELECT count(*) FROM sessions");  // a snapshot, as a long export holds one
    EXPECT_EQ(removal.step(time.now(), 0, locks), journal_removal::progress::more);
    const uintmax_t held = file_and_log_bytes();
    EXPECT_EQ(removal.step(time.now(), 0, locks), journal_removal::progress::log_in_use);
    EXPECT_EQ(file_and_log_bytes(), held);
    reader.db().exec("COMMIT");
    EXPECT_EQ(removal.step(time.now(), 0, locks), journal_removal::progress::more);
}

TEST_F(retention, an_end_during_a_removal_is_prompt_what_went_stays_gone_and_the_rest_goes_next_time) {
    journal_old_sessions(40, 500, 100);
    bus.plug("S1");
    ::testing::internal::CaptureStdout();
    // A line a step: the removal takes many thousands of steps.
    start(journal_limits{uint64_t{1} << 30, 90}, removal_step_size{1, 1});
    readings(20);
    // Waits up to some ten seconds for session 1's line_count to drop below 500, which shows
    // removal has begun.
    for (int i = 0; i < 1000 && count("SELECT line_count FROM sessions WHERE id = 1") == 500; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    send(queue_message("end_immediately"));
    cycles(1);
    stop();
    const std::string said = ::testing::internal::GetCapturedStdout();
    std::vector<session_summary> left = sessions();
    ASSERT_GE(left.size(), 2u) << "the end waited for the whole removal";
    // Session 41, recorded during the removal, must survive, ended and with its 20 readings.
    EXPECT_EQ(left.back().id, 41);
    EXPECT_EQ(left.back().reading_count, 20);
    EXPECT_TRUE(left.back().ended.has_value());
    // Whatever partly removed session remains must have a line_count that agrees with its rows.
    EXPECT_EQ(
        left.front().line_count,
        count(("SELECT count(*) FROM lines WHERE session = " + std::to_string(left.front().id)).c_str()));
    EXPECT_NE(said.find("Journal: removed "), std::string::npos) << said;
    EXPECT_EQ(journal_reader(journal_path).db().query_text("PRAGMA integrity_check"), "ok");

    // A start with the default limits finishes the removal; only session 41 remains.
    start();
    book->flush();
    stop();
    left = sessions();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, 41);
}

TEST_F(retention, free_pages_that_an_interrupted_removal_left_go_back_to_the_disk_at_the_next_start) {
    journal_old_sessions(6, 3000, 1);
    {
        // A removal cut short between its deletes and the return of their pages.
        sqlite_db db(journal_path, sqlite_db::mode::read_write_create);
        // Deleting rows without returning their pages leaves a positive freelist_count, which is
        // the state the next start must clean up.
        db.exec("DELETE FROM lines WHERE session <= 3");
    }
    ASSERT_GT(count("PRAGMA freelist_count"), 0);
    const uintmax_t before = file_and_log_bytes();
    start();
    book->flush();
    stop();
    EXPECT_EQ(count("PRAGMA freelist_count"), 0);
    // The sessions stay, six of them, since only lines were deleted.
    EXPECT_LT(std::filesystem::file_size(journal_path), before * 2 / 3);
    EXPECT_EQ(session_ids().size(), 6u);
}

TEST(session_locks, the_lock_file_takes_the_journals_mode_so_that_every_writer_of_a_shared_journal_can_lock) {
    const auto folder = testing::fresh_folder("session_lock_mode");
    const std::string path = (folder / "journal.sqlite").string();
    std::ofstream(path) << "";
    // With umask 022, 0660 and 0664 would lose group write on a new file; the loop shows the lock
    // file still gets the journal's exact mode.
    const mode_t umask_before = ::umask(022);
    for (const mode_t mode : {0600, 0644, 0660, 0664}) {
        ::chmod(path.c_str(), mode);
        std::filesystem::remove(path + "-lock");
        { session_locks made(path); }
        struct stat lock {};
        ASSERT_EQ(::stat((path + "-lock").c_str(), &lock), 0);
        EXPECT_EQ(lock.st_mode & 0777, mode) << std::oct << mode;
    }
    // One an earlier version made for a journal shared since.
    ::chmod((path + "-lock").c_str(), 0644);
    ::chmod(path.c_str(), 0664);
    { session_locks opened(path); }
    struct stat lock {};
    ASSERT_EQ(::stat((path + "-lock").c_str(), &lock), 0);
    EXPECT_EQ(lock.st_mode & 0777, 0664u);
    ::umask(umask_before);
}

}  // namespace
}  // namespace halvenmark
