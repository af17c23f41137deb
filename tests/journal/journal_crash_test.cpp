#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>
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
[[noreturn]] void stream_until_killed(const std::string& journal_path, int report_fd) {
    wall_clock time;
    sim::device_bus bus(time);
    bus.attach_ultrasonic({.part_number = "KD0161",
                           .serial = "S1",
                           .lines_per_second = 10,
                           .target = sim::target_path::tank(3000, 500, 20)});
    message_queue to_ui, from_ui;
    testing::scripted_dialogs ask;
    journal book(journal_path, {}, time);
    arrivals_to_pipe report(report_fd);
    directorClass director(director_context{
        to_ui, from_ui, bus, time, ask, "/nonexistent/sensor_memory.json", {&book, &report}});
    for (;;) {
        director.read_range();
        testing::drain(to_ui);
    }
}

// Reads what the child reports for `seconds`, or until the pipe closes.
void collect(int fd, double seconds, std::vector<double>& arrivals) {
    wall_clock time;
    const double until = time.now() + seconds;
    double arrival;
    for (;;) {
        const double left = until - time.now();
        pollfd wait{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&wait, 1, static_cast<int>(left * 1000) + 1) <= 0) return;
        const ssize_t got = ::read(fd, &arrival, sizeof arrival);
        if (got != sizeof arrival) return;
        arrivals.push_back(arrival);
    }
}

TEST(journal_crash, a_program_killed_while_streaming_leaves_a_sound_journal_with_all_but_the_last_second) {
    const auto folder = testing::fresh_folder("journal_crash");
    const std::string journal_path = (folder / "journal.sqlite").string();
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        stream_until_killed(journal_path, report[1]);
    }
    ::close(report[1]);
    std::vector<double> arrivals;
    collect(report[0], 4.5, arrivals);
    const double killed = wall_clock().now();
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    collect(report[0], 1, arrivals);  // what was reported before the kill
    ::close(report[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    {
        sqlite_db db(journal_path, sqlite_db::mode::read_only);
        EXPECT_EQ(db.query_text("PRAGMA integrity_check"), "ok");
    }
    journal_reader reader(journal_path);
    const auto all = reader.sessions();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_FALSE(all[0].ended.has_value()) << "the session is unfinished";
    std::set<double> journalled;
    session_lines readings(reader, all[0], true);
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

}  // namespace
}  // namespace halvenmark
