#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "director_fixture.h"
#include "journal.h"
#include "journal_reader.h"
#include "sim_bus.h"

namespace halvenmark::testing {

// A director on the simulated bus, its recording journalled in the test's own folder.
struct journal_fixture : ::testing::Test {
    message_queue to_ui;
    message_queue from_ui;
    virtual_clock time{1706702400.0};  // 31 January 2024, 12:00:00 UTC
    sim::device_bus bus{time};
    scripted_dialogs ask;
    std::filesystem::path folder =
        fresh_folder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string journal_path = (folder / "journal.sqlite").string();
    std::unique_ptr<journal> book;
    std::unique_ptr<directorClass> director;

    journal_fixture() { use_utc(); }

    void start(journal_limits limits = {}, removal_step_size step = {}) {
        book = std::make_unique<journal>(journal_path, limits, time, step);
        director = std::make_unique<directorClass>(director_context{
            to_ui, from_ui, bus, time, ask, (folder / "sensor_memory.json").string(), {book.get()}});
    }
    // The director's cycles; the window takes the messages as they come.
    void cycles(int count) {
        for (int i = 0; i < count; ++i) director->read_range();
        drain(to_ui);
    }
    // Cycles until `count` more readings are recorded in memory.
    void readings(size_t count) {
        const size_t target = director->data_to_log.size() + count;
        for (int i = 0; i < 1000000 && director->data_to_log.size() < target; ++i) director->read_range();
        drain(to_ui);
    }
    void send(queue_message message) { director->dispatch(message); }
    // Ends the director's run as closing the window does.
    void close_window() {
        send(queue_message("end_immediately"));
        cycles(1);
        book->flush();
    }
    // The director and then the journal gone, its thread ended.
    void stop() {
        director.reset();
        book.reset();
    }
    // What the journal holds, read as the command line reads it.
    std::vector<session_summary> sessions() { return journal_reader(journal_path).sessions(); }
    int64_t query_whole(const char* sql) { return journal_reader(journal_path).db().query_whole(sql); }
    // `count` ended sessions of `readings` readings each, one a day, the first started
    // `days_ago + count` days before now, handed to a journal as the director hands them in.
    void journal_old_sessions(int count, int readings, double days_ago) {
        constexpr double day = 86400;
        virtual_clock then(time.now() - (days_ago + count) * day);
        journal past(journal_path, journal_limits{}, then);
        for (int s = 0; s < count; ++s) {
            past.session_started(session_start{then.now(),
                                               "0 - KD0161 Quillaro - S0",
                                               "S0",
                                               "KD0161 Quillaro",
                                               "KD0161",
                                               "",
                                               "V1.2.1",
                                               {},
                                               {}});
            for (int i = 0; i < readings; ++i) {
                then.advance(0.1);
                past.reading_accepted(accepted_reading{.arrival = then.now(),
                                                       .time = then.now(),
                                                       .range = int64_t{1000 + i % 100},
                                                       .range_mm = int64_t{1000 + i % 100},
                                                       .line = "R01000 T80\r"});
            }
            then.advance(1);
            past.session_ended(then.now());
            then.advance(day);
        }
        past.flush();
    }
    // One session whose readings have the ranges `ranges`, `spacing` seconds apart, handed
    // to a journal of its own as the director hands them in; a lidar's carry a brightness of
    // 100 plus the reading's number modulo 900, and every fifth reading comes with a line
    // that is none. Gives the time of its first reading.
    double journal_ranges(const std::vector<int64_t>& ranges, double spacing, bool lidar = false) {
        journal book_of_them(journal_path, journal_limits{}, time);
        book_of_them.session_started(session_start{time.now(),
                                                   "0 - KD0161 Quillaro - S0",
                                                   "S0",
                                                   "KD0161 Quillaro",
                                                   lidar ? "KD0214" : "KD0161",
                                                   "",
                                                   "V1.2.1",
                                                   {},
                                                   {}});
        const double first = time.now() + spacing;
        for (size_t i = 0; i < ranges.size(); ++i) {
            time.advance(spacing);
            const std::string brightness = std::to_string(1000 + (100 + i % 900)).substr(1);
            const std::string line = lidar ? "L1000" + brightness + "\r" : "R01000 T80\r";
            book_of_them.reading_accepted(accepted_reading{.arrival = time.now(),
                                                           .time = time.now(),
                                                           .range = ranges[i],
                                                           .range_mm = ranges[i],
                                                           .line = line});
            if (i % 5 == 0) book_of_them.line_received(time.now(), "Ready\r");
        }
        time.advance(1);
        book_of_them.session_ended(time.now());
        book_of_them.flush();
        return first;
    }
    // The bytes of the journal's file and its log.
    uintmax_t file_and_log_bytes() {
        std::error_code no_log;
        const uintmax_t log = std::filesystem::file_size(journal_path + "-wal", no_log);
        return std::filesystem::file_size(journal_path) + (no_log ? 0 : log);
    }
};

// Runs `body` in a child process and gives its exit status (the signal's number plus 128
// when it was killed). For what a test cannot do to its own process: drop privileges, limit
// the file size, be killed.
inline int in_child(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        int status = 1;
        try {
            status = body();
        } catch (...) {
        }
        std::fflush(nullptr);
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace halvenmark::testing
