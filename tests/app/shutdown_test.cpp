// Closing the window while the director is busy, and dialogs asked for after closing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <future>

#include "application.h"
#include "fake_driver.h"
#include "qt_dialogs.h"

namespace halvenmark {
namespace {

// A clock whose sleeps hold until the test opens the gate: the director stands in a long
// wait for as long as the test wants.
class gated_clock final : public clock {
public:
    double now() const override { return wall_.now(); }
    double steady() const override { return wall_.steady(); }
    void sleep(double) override {
        std::unique_lock lock(mutex_);
        sleeping_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    void sleep_unless_woken(wake_signal&, double seconds) override { sleep(seconds); }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void wait_until_sleeping() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return sleeping_; });
    }

private:
    wall_clock wall_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    bool sleeping_ = false;
};

TEST(shutdown, closing_removes_the_window_at_once_and_the_director_ends_afterwards) {
    testing::empty_driver driver;
    gated_clock time;
    qt_dialogs ask;
    application program(driver, time, ask, ::testing::TempDir() + "/absent/sensor_memory.json");
    program.start();
    time.wait_until_sleeping();

    QTimer::singleShot(20, [&] { program.window()->close(); });
    program.run_event_loop();

    // The window is gone while the director still sleeps.
    EXPECT_EQ(program.window(), nullptr);
    EXPECT_TRUE(program.director_running());

    time.open();
    program.join_director();
    EXPECT_FALSE(program.director_running());
}

TEST(shutdown, a_dialog_asked_for_after_closing_began_is_answered_at_once) {
    qt_dialogs ask;
    ask.shut_down();
    auto answer = std::async(std::launch::async, [&] {
        ask.error_box("ERROR", "nobody will see this");
        bool yes = ask.ask_yes_no("ERROR", "retry?");
        auto file = ask.ask_save_file_name({"a.csv", ".csv", {}});
        auto number = ask.ask_integer("Configure Max Range", "?");
        return !yes && !file && !number;
    });
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(answer.get());
}

TEST(shutdown, a_dialog_waiting_for_the_window_is_released_by_closing) {
    qt_dialogs ask;
    // No event loop runs, so the question can only end by the shut-down.
    auto answer = std::async(std::launch::async, [&] { return ask.ask_yes_no("ERROR", "retry?"); });
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    ask.shut_down();
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(answer.get());
}

}  // namespace
}  // namespace halvenmark

int main(int argc, char** argv) {
    // Test discovery runs the binary without the test environment: no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
