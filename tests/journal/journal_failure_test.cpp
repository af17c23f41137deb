/*
 * Checks what the program does when the journal cannot be used: a missing folder, a file that is
 * no database, a read-only folder, a full disk, or a write lock held by another connection. The
 * fixture helpers build one finished session, take and later release another connection's write
 * lock, and keep only the "Journal" lines of the captured standard output. Child processes take
 * the checks that change the process itself, such as permissions, user and file-size limit.
 * Afterwards the parent opens the journal again and checks what it holds.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <future>
#include <thread>

#include "journal_file.h"
#include "journal_fixture.h"

namespace halvenmark {
namespace {

// Where the journal cannot be had, the program goes on as it would without one: it records
// in memory, says once why, and harms nothing journalled before.
struct journal_trouble : testing::journal_fixture {
    // One finished session of `count` readings, journalled and closed.
    void journal_one_session(size_t count) {
        bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
        start();
        readings(count);
        // Closing the window ends the session, so that session counts as finished.
        close_window();
        stop();
    }
    // The director runs on, and keeps every reading, while the journal is off.
    void expect_recording_in_memory_without_a_journal() {
        // Counts from what is already held, so the check sees exactly the 50 new readings.
        const size_t before = director->data_to_log.size();
        readings(50);
        EXPECT_EQ(director->data_to_log.size(), before + 50);
        // The flush makes the journal attempt its write. A non-empty failure() means the journal
        // is off.
        book->flush();
        EXPECT_NE(book->failure(), "");
    }
    // Another program's write transaction on the journal, from now until `released` is ready.
    std::thread hold_lock_until(std::shared_future<void> released) {
        // The connection is shared with the thread so that it outlives this call. BEGIN IMMEDIATE
        // takes the write lock at once, before any write.
        auto other = std::make_shared<sqlite_db>(journal_path, sqlite_db::mode::read_write_create);
        other->exec("BEGIN IMMEDIATE");
        // Commits, and so releases the lock, only when the future is ready. The caller must join
        // the returned thread.
        return std::thread([other, released] {
            released.wait();
            other->exec("COMMIT");
        });
    }
    // Likewise from now until `seconds` later.
    std::thread hold_lock_for(double seconds) {
        // The async task only sleeps, so its shared future becomes ready after the given seconds.
        return hold_lock_until(std::async(std::launch::async, [seconds] {
                                   std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
                               }).share());
    }
    static bool said(const std::vector<std::string>& lines, const std::string& start) {
        // rfind at position 0 tests whether the line starts with `start`.
        for (const std::string& line : lines)
            if (line.rfind(start, 0) == 0) return true;
        return false;
    }
    // Keeps only the journal's own messages, so other output does not affect the counts.
    static std::vector<std::string> journal_lines(const std::string& output) {
        std::vector<std::string> found;
        for (const std::string& line : testing::lines_of(output))
            if (line.rfind("Journal", 0) == 0) found.push_back(line);
        return found;
    }
};

TEST_F(journal_trouble, a_missing_folder_leaves_the_program_recording_in_memory_and_says_why_once) {
    // The Data folder does not exist, and the test checks at the end that the journal has not
    // created it.
    journal_path = (folder / "Data" / "journal.sqlite").string();
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
    ::testing::internal::CaptureStdout();
    start();
    expect_recording_in_memory_without_a_journal();
    close_window();
    const auto said = journal_lines(::testing::internal::GetCapturedStdout());
    // Exactly one message, although 50 readings went by while the journal was off.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(journal_path), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("unable to open database file"), std::string::npos) << said[0];
    EXPECT_FALSE(std::filesystem::exists(folder / "Data"));
}

TEST_F(journal_trouble, a_file_that_is_no_database_is_moved_aside_whole_and_a_new_journal_started) {
    const std::string not_a_database(10000, 'x');
    {
        std::ofstream file(journal_path, std::ios::binary);
        file << not_a_database;
    }
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
    ::testing::internal::CaptureStdout();
    start();
    // The journal file is opened at this point.
    book->flush();  // opened before the clock moves on: the name aside is known
    readings(20);
    close_window();
    const auto said = journal_lines(::testing::internal::GetCapturedStdout());

    // The moved-aside file is the journal path plus a suffix with the date and time. Its content
    // must be unchanged.
    const std::string aside = journal_path + ".2024-01-31_12-00-00";
    EXPECT_EQ(testing::file_text(aside), not_a_database);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("moved to " + aside), std::string::npos) << said[0];
    // The fresh journal works: no failure, and it holds the single session of 20 readings.
    EXPECT_EQ(book->failure(), "");
    ASSERT_EQ(sessions().size(), 1u);
    EXPECT_EQ(sessions()[0].reading_count, 20);
}

TEST_F(journal_trouble, a_damaged_file_takes_its_log_along_and_leaves_the_new_journal_sound) {
    std::ofstream(journal_path, std::ios::binary) << std::string(5000, 'x');
    // A "-wal" log beside the broken file is moved with it under the same suffix, so the new
    // database does not pick it up.
    std::ofstream(journal_path + "-wal", std::ios::binary) << std::string(5000, 'w');
    std::string note;
    auto db = open_journal_for_writing(journal_path, time.now(), note);
    const std::string aside = journal_path + ".2024-01-31_12-00-00";
    EXPECT_EQ(testing::file_text(aside), std::string(5000, 'x'));
    EXPECT_EQ(testing::file_text(aside + "-wal"), std::string(5000, 'w'));
    EXPECT_EQ(db->query_text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(db->query_whole("SELECT count(*) FROM sessions"), 0);
}

TEST_F(journal_trouble, a_read_only_folder_leaves_the_journal_as_it_was) {
    // The earlier session holds 30 readings. Afterwards it must be unchanged and still ended.
    journal_one_session(30);
    ::chmod(journal_path.c_str(), 0444);
    ::chmod(folder.c_str(), 0555);
    // A child process runs the lambda and returns its exit status. Code 10 means it could not give
    // up root. Code 11 carries an expectation that failed inside the child back to the parent.
    const int status = testing::in_child([&] {
        // Permissions do not stop the superuser: the child gives that up first.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 10;
        start();
        expect_recording_in_memory_without_a_journal();
        close_window();
        stop();
        return ::testing::Test::HasFailure() ? 11 : 0;
    });
    ::chmod(folder.c_str(), 0755);
    ::chmod(journal_path.c_str(), 0644);
    EXPECT_EQ(status, 0);
    // The old session still holds its 30 readings and its end.
    auto all = sessions();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].reading_count, 30);
    EXPECT_TRUE(all[0].ended.has_value());
}

TEST_F(journal_trouble, a_full_disk_stops_the_journal_and_keeps_what_was_committed) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
    const int status = testing::in_child([&] {
        // A file-size limit makes the disk full for this process; the limit's signal would
        // end the process instead, so it is ignored as a full disk's error would be.
        std::signal(SIGXFSZ, SIG_IGN);
        // With a 256 KiB limit on file size, the journal can grow only so far before writes fail.
        const rlimit limit{256 * 1024, 256 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        start();
        readings(40);
        book->flush();
        // The first 40 readings must fit under the limit.
        if (book->failure() != "") return 11;
        // Writes up to 100 batches of 500 readings, stopping at the first failure. Exit code 12
        // means the limit was never reached.
        for (int round = 0; round < 100 && book->failure().empty(); ++round) {
            readings(500);
            book->flush();
        }
        if (book->failure().empty()) return 12;
        expect_recording_in_memory_without_a_journal();
        stop();
        return ::testing::Test::HasFailure() ? 13 : 0;
    });
    EXPECT_EQ(status, 0);
    journal_reader reader(journal_path);
    EXPECT_EQ(reader.db().query_text("PRAGMA integrity_check"), "ok");
    auto all = sessions();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_GE(all[0].reading_count, 40);
    // The journal went off before the end, so the session has no end. At least the first 40
    // readings stay committed.
    EXPECT_FALSE(all[0].ended.has_value());
}

TEST_F(journal_trouble, a_file_locked_at_the_start_is_waited_for_and_then_written_whole) {
    journal_one_session(10);
    // Longer than a writer's wait for the lock, so that the first attempt fails.
    std::thread other = hold_lock_for(2.5);
    ::testing::internal::CaptureStdout();
    start();
    readings(100);
    close_window();  // the journal is flushed once the lock is free
    other.join();
    const auto lines = journal_lines(::testing::internal::GetCapturedStdout());
    EXPECT_EQ(book->failure(), "");
    const auto all = sessions();
    // The second session holds all 100 readings and its end. The messages show the wait and the
    // resumption, and never "Journal off".
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].reading_count, 100);
    EXPECT_TRUE(all[1].ended.has_value());
    EXPECT_TRUE(said(lines, "Journal waiting: " + journal_path + " is locked by another program"))
        << lines.size();
    EXPECT_TRUE(said(lines, "Journal resumes: " + journal_path));
    EXPECT_FALSE(said(lines, "Journal off"));
}

TEST_F(journal_trouble, what_waits_for_a_locked_file_is_bounded_and_what_did_not_fit_is_said) {
    journal_one_session(1);
    // Held longer than a writer's wait for the lock, and at least until every line is handed
    // in, however slowly that goes on a busy machine.
    std::promise<void> all_handed_in;
    std::shared_future<void> handed_in = all_handed_in.get_future().share();
    // The lock is released only after 2.5 s and after every line has been handed in.
    std::thread other = hold_lock_until(std::async(std::launch::async, [handed_in] {
                                            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
                                            handed_in.wait();
                                        }).share());
    ::testing::internal::CaptureStdout();
    {
        journal book(journal_path, {}, time);
        book.session_started(session_start{
            time.now(), "0 - KD0161 Quillaro - S1", "S1", "KD0161 Quillaro", "KD0161", "", "V1.2.1", {}, {}});
        // Hands in most_waiting + 10 lines while the lock is held. Only most_waiting - 1 of them
        // are written, so 11 are reported missing.
        for (size_t i = 0; i < journal::most_waiting + 10; ++i)
            book.line_received(time.now(), "R01000 T80\r");
        book.session_ended(time.now());
        all_handed_in.set_value();
        // Runs after every line has been handed in. By the checks below, the session still ends up
        // written, with its end.
        book.flush();
    }
    other.join();
    const auto lines = journal_lines(::testing::internal::GetCapturedStdout());
    const auto all = sessions();
    ASSERT_EQ(all.size(), 2u);
    // The session's start took one place.
    EXPECT_EQ(all[1].line_count, static_cast<int64_t>(journal::most_waiting) - 1);
    EXPECT_TRUE(all[1].ended.has_value());
    EXPECT_TRUE(
        said(lines, "Journal resumes: " + journal_path +
                        " is written again; 11 lines that did not fit in memory meanwhile are missing"));
}

TEST_F(journal_trouble, the_end_waits_for_a_lock_held_a_while_and_writes_the_last_readings) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
    start();
    readings(50);
    book->flush();
    readings(20);
    // Longer than the database's own wait for a lock.
    std::thread other = hold_lock_for(6);
    send(queue_message("end_immediately"));
    // One cycle lets the director take the end request.
    cycles(1);
    stop();
    other.join();
    const auto all = sessions();
    ASSERT_EQ(all.size(), 1u);
    // All 50 + 20 readings are written, and the session is ended.
    EXPECT_EQ(all[0].reading_count, 70);
    EXPECT_TRUE(all[0].ended.has_value());
}

TEST_F(journal_trouble, the_end_waits_no_longer_than_its_bound_and_says_what_could_not_be_written) {
    bus.attach_ultrasonic({.part_number = "KD0161", .serial = "S1"});
    start();
    readings(10);
    book->flush();
    // The lock is held 2 s longer than the end waits, so the end gives up.
    std::thread other = hold_lock_for(std::chrono::duration<double>(journal::end_wait).count() + 2);
    readings(5);
    send(queue_message("end_immediately"));
    cycles(1);
    ::testing::internal::CaptureStdout();
    stop();
    const auto lines = journal_lines(::testing::internal::GetCapturedStdout());
    other.join();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(said(lines, "Journal waiting: " + journal_path));
    EXPECT_NE(lines[1].find("Journal off: " + journal_path + ": database is locked by another program; "),
              std::string::npos)
        << lines[1];
    EXPECT_NE(lines[1].find(" (5 readings) of the last moments could not be written"), std::string::npos)
        << lines[1];
    // Only the 10 flushed readings remain. The 5 later ones are the ones the message reports as
    // lost.
    EXPECT_EQ(sessions().at(0).reading_count, 10);
}

}  // namespace
}  // namespace halvenmark
