#include "journal_retention.h"

#include <gtest/gtest.h>

#include "journal_fixture.h"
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
};

TEST_F(retention, sessions_past_the_age_go_oldest_first_when_the_journal_opens) {
    journal_sessions(3, 40);  // ended on days 0, 40 and 80; now is day 120
    start(journal_limits{uint64_t{1} << 30, 90});
    book->flush();
    EXPECT_EQ(session_ids(), (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(count("SELECT count(*) FROM lines WHERE session = 1"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM unit_changes WHERE session = 1"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM tank_changes WHERE session = 1"), 0);
    EXPECT_GT(count("SELECT count(*) FROM lines WHERE session = 2"), 0);
}

TEST_F(retention, past_the_size_the_oldest_sessions_go_until_it_fits) {
    journal_sessions(4, 1, 2000);
    sqlite_db db(journal_path, sqlite_db::mode::read_write_create);
    const uint64_t used = journal_used_bytes(db);
    const journal_limits limits{used - 1, 90};
    EXPECT_EQ(apply_retention(db, limits, time.now(), 0), 1);
    EXPECT_LE(journal_used_bytes(db), limits.max_bytes);
    EXPECT_EQ(session_ids(), (std::vector<int64_t>{2, 3, 4}));
}

TEST_F(retention, the_current_session_stays_whatever_the_limits) {
    journal_sessions(3, 1);
    sqlite_db db(journal_path, sqlite_db::mode::read_write_create);
    EXPECT_EQ(apply_retention(db, journal_limits{0, 0}, time.now(), 2), 2);
    EXPECT_EQ(session_ids(), (std::vector<int64_t>{2}));
    EXPECT_GT(count("SELECT count(*) FROM lines WHERE session = 2"), 0);
}

TEST_F(retention, removed_sessions_give_their_room_back_to_the_disk) {
    journal_sessions(3, 1, 3000);
    const auto before = std::filesystem::file_size(journal_path);
    {
        sqlite_db db(journal_path, sqlite_db::mode::read_write_create);
        apply_retention(db, journal_limits{0, 90}, time.now(), 3);
    }
    EXPECT_LT(std::filesystem::file_size(journal_path), before / 2);
}

}  // namespace
}  // namespace halvenmark
