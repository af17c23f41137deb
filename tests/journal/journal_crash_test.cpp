#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>
#include <functional>
#include <set>

#include "journal_fixture.h"
#include "sqlite_db.h"

namespace halvenmark {
namespace {

// Tells the parent each accepted reading's arrival time, as it happens.
class arrivals_to_pipe final : public recording_sink {
public:
    explicit arrivals_to_pipe(int fd) : fd_(fd) {}
    void reading_accepted(const accepted_reading& reading) override {
        if (::write(fd_, &reading.arrival, sizeof reading.arrival) != sizeof reading.arrival) ::_exit(20);
    }
    void session_started(const session_start&) override {}
    void line_received(double, std::string_view) override {}
    void unit_changed(double, const unit_setting&) override {}
    void tank_changed(double, const tank_setting&) override {}
    void session_ended(double) override {}

private:
    int fd_;
};

// A real program's life: a sensor streaming on the wall clock into the journal until the
// process is killed.
[[noreturn]] void stream_until_killed(const std::string& journal_path, int report_fd, journal_limits limits,
                                      removal_step_size step) {
    wall_clock time;
    sim::device_bus bus(time);
    bus.attach_ultrasonic({.part_number = "KD0161",
                           .serial = "S1",
                           .lines_per_second = 10,
                           .target = sim::target_path::tank(3000, 500, 20)});
    message_queue to_ui, from_ui;
    testing::scripted_dialogs ask;
    journal book(journal_path, limits, time, step);
    arrivals_to_pipe report(report_fd);
    directorClass director(director_context{
        to_ui, from_ui, bus, time, ask, "/nonexistent/sensor_memory.json", {&book, &report}});
    for (;;) {
        director.read_range();
        testing::drain(to_ui);
    }
}

// Reads what the child reports for `seconds`, or until the pipe closes; `look` is called
// every 50 ms meanwhile.
void collect(
    int fd, double seconds, std::vector<double>& arrivals, const std::function<void()>& look = [] {}) {
    wall_clock time;
    const double until = time.now() + seconds;
    double arrival;
    for (;;) {
        look();
        const double left = until - time.now();
        pollfd wait{fd, POLLIN, 0};
        if (left <= 0) return;
        const int ready = ::poll(&wait, 1, static_cast<int>(std::min(left, 0.05) * 1000) + 1);
        if (ready < 0) return;
        if (ready == 0) continue;
        const ssize_t got = ::read(fd, &arrival, sizeof arrival);
        if (got != sizeof arrival) return;
        arrivals.push_back(arrival);
    }
}

struct journal_crash : testing::journal_fixture {
    std::vector<double> arrivals;  // of the readings the child accepted
    double killed = 0;

    // Runs the program in a child for 4.5 s, `look` being called every 50 ms meanwhile, and
    // kills it.
    void run_and_kill(journal_limits limits, removal_step_size step, const std::function<void()>& look) {
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(report[0]);
            stream_until_killed(journal_path, report[1], limits, step);
        }
        ::close(report[1]);
        collect(report[0], 4.5, arrivals, look);
        killed = wall_clock().now();
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        collect(report[0], 1, arrivals);  // what was reported before the kill
        ::close(report[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
    // The journal opens sound, with the child's session unfinished and every reading it
    // accepted more than a second before the kill.
    void expect_all_but_the_last_second(int64_t session_id) {
        {
            sqlite_db db(journal_path, sqlite_db::mode::read_only);
            EXPECT_EQ(db.query_text("PRAGMA integrity_check"), "ok");
        }
        journal_reader reader(journal_path);
        const std::optional<session_summary> session = reader.session(session_id);
        ASSERT_TRUE(session.has_value());
        EXPECT_FALSE(session->ended.has_value()) << "the session is unfinished";
        std::set<double> journalled;
        session_lines readings(reader, *session, true);
        while (readings.next()) journalled.insert(readings.time());
        size_t due = 0;
        for (double arrival : arrivals) {
            if (arrival > killed - 1) continue;
            ++due;
            EXPECT_EQ(journalled.count(arrival), 1u)
                << std::fixed << arrival << " is " << killed - arrival << " s before the kill";
        }
        EXPECT_GE(due, 15u) << arrivals.size() << " readings reported";
    }
};

TEST_F(journal_crash, a_program_killed_while_streaming_leaves_a_sound_journal_with_all_but_the_last_second) {
    run_and_kill({}, {}, [] {});
    EXPECT_EQ(sessions().size(), 1u);
    expect_all_but_the_last_second(1);
}

TEST_F(journal_crash, a_program_killed_during_a_removal_loses_no_more_than_the_last_second) {
    journal_old_sessions(40, 500, 100);
    // The old sessions go by age, a line a step: the removal is under way all along.
    int64_t old_sessions_left = -1;
    run_and_kill({uint64_t{1} << 30, 90}, removal_step_size{1, 1}, [&] {
        if (old_sessions_left >= 0) return;
        journal_reader reader(journal_path);
        if (reader.db().query_whole("SELECT reading_count FROM sessions WHERE id = 41") > 0)
            old_sessions_left = reader.db().query_whole("SELECT count(*) FROM sessions WHERE id < 41");
    });
    EXPECT_GT(old_sessions_left, 0) << "the first readings reached the disk only after the removal";
    expect_all_but_the_last_second(41);
    for (const session_summary& s : sessions())
        EXPECT_EQ(s.line_count,
                  query_whole(("SELECT count(*) FROM lines WHERE session = " + std::to_string(s.id)).c_str()))
            << s.id;
}

}  // namespace
}  // namespace halvenmark
