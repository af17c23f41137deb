#include "journal_retention.h"

#include <gtest/gtest.h>

#include "journal_fixture.h"
#include "session_locks.h"
#include "sqlite_db.h"

namespace halvenmark {
namespace {

constexpr double day = 86400;

struct retention : testing::journal_fixture {
    retention() { bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"}); }

    // One session of `count` readings per start time, `days_apart` days apart, each ended.
    void journal_sessions(int sessions, double days_apart, size_t count = 200) {
        book = std::make_unique<journal>(journal_path, journal_limits{}, time);
        for (int i = 0; i < sessions; ++i) {
            bus.plug("S1");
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
    int64_t count(const char* sql) { return journal_reader(journal_path).db().query_whole(sql); }
    // Retention as another program would run it, which holds no session.
    std::vector<int64_t> retain(const journal_limits& limits, int64_t current_session = 0) {
        sqlite_db db(journal_path, sqlite_db::mode::read_write_create);
        session_locks locks(journal_path);
        return apply_retention(db, limits, time.now(), current_session, locks);
    }
};

TEST_F(retention, sessions_past_the_age_go_oldest_first_when_the_journal_opens_and_it_says_so) {
    journal_sessions(3, 40);  // ended on days 0, 40 and 80; now is day 120
    ::testing::internal::CaptureStdout();
    start(journal_limits{uint64_t{1} << 30, 90});
    book->flush();
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(session_ids(), (std::vector<int64_t>{2, 3}));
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
    start();
    readings(20);
    time.advance(100 * day);  // a sensor left plugged in for months
    readings(20);
    close_window();
    stop();
    time.advance(1 * day);
    EXPECT_EQ(retain(journal_limits{uint64_t{1} << 30, 90}), std::vector<int64_t>{});
    time.advance(90 * day);
    EXPECT_EQ(retain(journal_limits{uint64_t{1} << 30, 90}), std::vector<int64_t>{1});
}

TEST_F(retention, past_the_size_the_oldest_sessions_go_until_it_fits) {
    journal_sessions(4, 1, 2000);
    uint64_t used;
    {
        sqlite_db db(journal_path, sqlite_db::mode::read_only);
        used = journal_used_bytes(db);
    }
    const journal_limits limits{used - 1, 90};
    EXPECT_EQ(retain(limits), std::vector<int64_t>{1});
    sqlite_db db(journal_path, sqlite_db::mode::read_only);
    EXPECT_LE(journal_used_bytes(db), limits.max_bytes);
    EXPECT_EQ(session_ids(), (std::vector<int64_t>{2, 3, 4}));
}

TEST_F(retention, the_current_session_stays_whatever_the_limits) {
    journal_sessions(3, 1);
    EXPECT_EQ(retain(journal_limits{0, 0}, 2), (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(session_ids(), (std::vector<int64_t>{2}));
    EXPECT_GT(count("SELECT count(*) FROM lines WHERE session = 2"), 0);
}

TEST_F(retention, removed_sessions_give_their_room_back_to_the_disk) {
    journal_sessions(3, 1, 3000);
    const auto before = std::filesystem::file_size(journal_path);
    retain(journal_limits{0, 90}, 3);
    EXPECT_LT(std::filesystem::file_size(journal_path), before / 2);
}

TEST_F(retention, session_numbers_are_never_given_twice) {
    journal_sessions(2, 1);
    EXPECT_EQ(retain(journal_limits{0, 90}), (std::vector<int64_t>{1, 2}));
    journal_sessions(1, 1);
    EXPECT_EQ(session_ids(), (std::vector<int64_t>{3}));
}

TEST(session_locks, a_session_held_by_one_writer_is_seen_held_by_another_until_let_go) {
    const std::string path = (testing::fresh_folder("session_locks") / "journal.sqlite").string();
    session_locks mine(path), theirs(path);
    mine.hold(5);
    EXPECT_TRUE(theirs.held_elsewhere(5));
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
    ASSERT_GE(all.size(), 1u);
    EXPECT_EQ(all[0].id, 1);
    EXPECT_EQ(all[0].identity.serial_number, "S1");
    EXPECT_EQ(all[0].reading_count, 100);
    EXPECT_EQ(count("SELECT count(*) FROM lines WHERE session = 1 AND range_mm IS NOT NULL"), 100);
    for (const session_summary& s : all)
        if (s.id != 1) EXPECT_EQ(s.identity.serial_number, "S2");
}

TEST_F(retention, the_session_being_written_loses_its_oldest_lines_to_stay_within_the_size) {
    bus.attach_lidar({.serial = "L1", .frame_rate = 1000, .target = sim::target_path::tank(3000, 500, 20)});
    bus.unplug("S1");
    const journal_limits limits{journal_limits::least_bytes, 90};
    ::testing::internal::CaptureStdout();
    start(limits);
    uintmax_t largest = 0;
    for (int round = 0; round < 30; ++round) {
        readings(100);  // ten seconds of the lidar: some 10000 lines
        book->flush();
        std::error_code no_log;
        const uintmax_t wal = std::filesystem::file_size(journal_path + "-wal", no_log);
        largest = std::max(largest, std::filesystem::file_size(journal_path) + (no_log ? 0 : wal));
    }
    close_window();
    const std::string said = ::testing::internal::GetCapturedStdout();
    // The file with its log: the limit, one round of trimming and the log of a checkpoint.
    EXPECT_LE(largest, limits.max_bytes + (uint64_t{5} << 20));
    EXPECT_NE(said.find("Journal: removed the oldest "), std::string::npos) << said.substr(0, 2000);
    const session_summary s = sessions().at(0);
    EXPECT_EQ(s.line_count, count("SELECT count(*) FROM lines WHERE session = 1"));
    EXPECT_EQ(s.reading_count, count("SELECT count(*) FROM lines WHERE session = 1 AND range_mm NOT NULL"));
    EXPECT_EQ(s.first_line, count("SELECT min(id) FROM lines WHERE session = 1"));
    EXPECT_EQ(s.last_line, count("SELECT max(id) FROM lines WHERE session = 1"));
    EXPECT_LT(s.reading_count, 3000);
    EXPECT_TRUE(s.ended.has_value());
}

}  // namespace
}  // namespace halvenmark
