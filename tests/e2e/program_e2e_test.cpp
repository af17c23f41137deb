// The whole program in one process: the window, the director thread and simulated sensors
// on the wall clock, in a real X window, driven through the operator's own controls. The
// scenarios that matter for a device backend run through both: the simulated bus straight
// behind the driver seam, as the D2XX library is, and the kernel serial backend on the same
// devices served on pseudo-terminals.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>

#include "application.h"
#include "pty_simulator.h"
#include "serial_port_driver.h"
#include "sim_bus.h"

namespace halvenmark {
namespace {

namespace fs = std::filesystem;

// Answers the director's dialogs the way the scenario says; records what was asked.
class e2e_dialogs final : public dialogs {
public:
    // Answers no unless a test replaces it; record and asked lock mutex_, so the list can be read
    // while another thread adds to it.
    std::function<bool()> on_yes_no = [] { return false; };
    std::string save_path;

    void error_box(const std::string& title, const std::string& text) override {
        record(title + ": " + text);
    }
    bool ask_yes_no(const std::string& title, const std::string& text) override {
        record(title + ": " + text);
        return on_yes_no();
    }
    std::optional<std::string> ask_save_file_name(const save_file_request& request) override {
        record("save " + request.suggested_name);
        // An empty save_path means the operator cancelled, so no file name is returned.
        if (save_path.empty()) return std::nullopt;
        return save_path;
    }
    // The integer and choice dialogs are recorded and always declined.
    std::optional<int64_t> ask_integer(const std::string& title, const std::string&) override {
        record(title);
        return std::nullopt;
    }
    std::optional<std::size_t> ask_choice(const choice_request& request) override {
        record(request.title);
        return std::nullopt;
    }
    std::vector<std::string> asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    void record(std::string what) {
        std::lock_guard lock(mutex_);
        asked_.push_back(std::move(what));
    }
    mutable std::mutex mutex_;
    std::vector<std::string> asked_;
};

// Reads a file line by line without the newlines; a missing file gives an empty list.
std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// How the program reaches the simulated devices.
enum class backend { d2xx, serial };

class program : public ::testing::Test {
protected:
    // Each test gets a fresh work folder named after the process id and the test's name, so runs
    // side by side do not share files. Data is created because the sensor memory file lives in it.
    void SetUp() override {
        // A parameterised test's name ends in "/" and the parameter.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        work_ =
            fs::path(::testing::TempDir()) / ("halvenmark_e2e_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(work_);
        fs::create_directories(work_ / "Data");
    }

    // The window is closed and the director thread joined before the application is destroyed, and
    // only then is the folder removed.
    void TearDown() override {
        if (app_) {
            if (app_->window()) app_->window()->close();
            app_->join_director();
            app_.reset();
        }
        fs::remove_all(work_);
    }

    void start() { start_on(backend::d2xx); }

    // For the serial way, the bus's devices are served on pseudo-terminals and read by
    // serial_port_driver. Both are kept as members, declared before app_, so they are destroyed
    // after the application that uses the driver.
    void start_on(backend way) {
        ftdi_driver* driver = &bus_;
        if (way == backend::serial) {
            ptys_ = std::make_unique<sim::pty_simulator>(bus_);
            serial_ = std::make_unique<serial_port_driver>(*ptys_);
            driver = serial_.get();
        }
        app_ = std::make_unique<application>(*driver, time_, ask_,
                                             (work_ / "Data" / "sensor_memory.json").string());
        app_->start();
    }

    main_window& window() { return *app_->window(); }

    // Lets the window run until the condition holds; false when it did not within the time.
    bool wait_for(const std::function<bool()>& condition, double seconds = 15) {
        // Window events are handled only when this thread processes them. So the loop processes
        // events for up to 10 ms, sleeps 5 ms and polls again until the condition holds or the
        // deadline passes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        return true;
    }

    void click(UIElements::button* target) { QTest::mouseClick(target->widget, Qt::LeftButton); }
    void click(UIElements::checkbox* target) {
        // Clicks 8 pixels in from the left at mid height instead of at the widget's centre.
        QTest::mouseClick(target->widget, Qt::LeftButton, {}, QPoint(8, target->widget->height() / 2));
    }
    // Selecting and deleting first makes the entry hold only the new text.
    void type_into(UIElements::text_entry* entry, const QString& text) {
        entry->widget->selectAll();
        QTest::keyClick(entry->widget, Qt::Key_Delete);
        QTest::keyClicks(entry->widget, text);
    }

    std::string title() { return window().windowTitle().toStdString(); }
    std::string shown(UIElements::text_entry* entry) { return entry->get(); }
    std::string log_pane() { return window().command_display->widget->toPlainText().toStdString(); }
    std::string file(const char* name) { return (work_ / name).string(); }

    // Member order matters: bus_ takes time_, so time_ comes first. app_ is last, so it is
    // destroyed before the drivers and the bus.
    wall_clock time_;
    sim::device_bus bus_{time_};
    e2e_dialogs ask_;
    fs::path work_;
    std::unique_ptr<sim::pty_simulator> ptys_;
    std::unique_ptr<serial_port_driver> serial_;
    std::unique_ptr<application> app_;
};

// Hides program::start so that tests of this suite start on the backend given as their parameter.
class program_on_each_backend : public program, public ::testing::WithParamInterface<backend> {
protected:
    void start() { start_on(GetParam()); }
};

// Names the two instances d2xx and serial; SetUp turns the '/' in the resulting test names into
// '_'.
INSTANTIATE_TEST_SUITE_P(backends, program_on_each_backend, ::testing::Values(backend::d2xx, backend::serial),
                         [](const ::testing::TestParamInfo<backend>& info) {
                             return std::string(info.param == backend::d2xx ? "d2xx" : "serial");
                         });

// The sensor connects without any clicks, the title shows it, and the raw range and graph follow
// the fixed 1234 mm target. In inches this is 1234 / 25.4 = 48.58.
TEST_P(program_on_each_backend, one_sensor_connects_by_itself_and_follows_the_target_in_every_unit) {
    bus_.attach_ultrasonic({.part_number = "KD0161",
                            .serial = "KD161E01",
                            .lines_per_second = 20,
                            .target = sim::target_path::fixed(1234)});
    start();
    ASSERT_TRUE(wait_for([&] {
        return title() == "Velmoran Halvenmark V1.2.1 - 0 - KD0161 Quillaro - KD161E01";
    })) << title();
    ASSERT_TRUE(wait_for([&] { return shown(window().raw_range_display) == "1234 mm"; }));
    ASSERT_TRUE(wait_for([&] {
        const auto& y = window().range_graph_display->series.ydata;
        return y.size() >= 3 && y.back() == 1234;
    }));

    click(window().cm_button);
    // Checked at once after the click, before the next reading could be added.
    EXPECT_TRUE(window().state.range_history.size() <= 1);  // the history was cleared
    ASSERT_TRUE(wait_for([&] { return shown(window().raw_range_display) == "123.0 cm"; }));
    click(window().in_button);
    ASSERT_TRUE(wait_for([&] { return shown(window().raw_range_display) == "48.58 in"; }));
    click(window().mm_button);
    ASSERT_TRUE(wait_for([&] { return shown(window().raw_range_display) == "1234 mm"; }));
}

// Of two sensors and one plain device, only the two sensors are listed. Choosing the second and
// naming it stores the nickname, which then shows in the list, in the title and on the third line
// of the six-line memory file.
TEST_F(program, two_sensors_are_listed_and_a_nickname_follows_the_choice) {
    bus_.attach_ultrasonic({.part_number = "KD0158", .serial = "KD158E01"});
    bus_.attach_plain("FT232R USB UART", "A10K7QZE");
    bus_.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161E02"});
    start();
    QListWidget* list = window().search_results->widget;
    ASSERT_TRUE(wait_for([&] { return window().search.is_search_frame_visible && list->count() == 2; }));
    EXPECT_EQ(list->item(0)->text().left(4).toStdString(), "0   ");

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    ASSERT_TRUE(wait_for([&] { return window().search.is_sensor_settings_frame_visible; }));
    type_into(window().sensor_nickname_entry, "Tank A");
    click(window().assign_name_button);
    ASSERT_TRUE(wait_for([&] { return list->count() == 2 && list->item(1)->text().contains("Tank A"); }));

    click(window().sensor_select_button);
    ASSERT_TRUE(wait_for([&] {
        return title().find("KD0161 Quillaro - KD161E02 - Tank A") != std::string::npos;
    })) << title();
    auto stored = lines_of(file("Data/sensor_memory.json"));
    ASSERT_EQ(stored.size(), 6u);
    EXPECT_EQ(stored[2], "    \"Nickname\": \"Tank A\",");
}

// A 1500 mm target in the default tank shows a 60.0 % fill and 353.43 litres. The saved history
// has a data row for each reading and a Max Fill line. Rows recorded before the director had the
// tank may lack a volume, so only one row ending in the volume is required.
TEST_F(program, tank_mode_shows_the_fill_and_saves_what_it_showed) {
    bus_.attach_ultrasonic({.part_number = "KD0161",
                            .serial = "KD161E03",
                            .lines_per_second = 20,
                            .target = sim::target_path::fixed(1500)});
    start();
    ASSERT_TRUE(wait_for([&] { return shown(window().raw_range_display) == "1500 mm"; }));
    click(window().tank_mode_button);
    ASSERT_TRUE(wait_for([&] {
        return window().range_indicator->isVisible() && shown(window().fill_value) == "60.0%" &&
               shown(window().liters_display) == "353.43 Liters";
    }));
    EXPECT_EQ(shown(window().tank_volume_entry), "589.05");
    // Let the director take the tank's parameters and record readings with their volume.
    QTest::qWait(1500);

    ask_.save_path = file("history.csv");
    click(window().save_history_button);
    // The log pane may or may not keep the trailing newline.
    ASSERT_TRUE(wait_for([&] { return log_pane() == "History Saved!\n" || log_pane() == "History Saved!"; }))
        << log_pane();
    auto saved = lines_of(ask_.save_path);
    auto header = std::find(saved.begin(), saved.end(), "Timestamp,Range,Volume");
    ASSERT_NE(header, saved.end());
    EXPECT_NE(std::find(saved.begin(), saved.end(), "Max Fill:, 2700"), saved.end());
    int with_volume = 0;
    // Data rows run from the header to the first empty line.
    for (auto line = header + 1; line != saved.end() && !line->empty(); ++line) {
        EXPECT_NE(line->find(",1500,"), std::string::npos) << *line;
        with_volume += line->ends_with(",353.43");
    }
    EXPECT_GT(with_volume, 0);
}

// Ticking the envelope box switches the graph to the echo against range, with the marker near the
// simulated 1200 mm echo. Saving writes more than 100 lines after "Raw AE:". Ticking range history
// switches back, turns the envelope off, and readings are graphed again.
TEST_F(program, the_envelope_view_draws_the_echo_and_saves_it) {
    bus_.attach_ultrasonic({.part_number = "KD0161",
                            .serial = "KD161E04",
                            .lines_per_second = 20,
                            .target = sim::target_path::fixed(1200)});
    start();
    ASSERT_TRUE(wait_for([&] { return shown(window().raw_range_display) == "1200 mm"; }));
    click(window().AE_checkbox);
    ASSERT_TRUE(wait_for([&] {
        auto& graph = *window().range_graph_display;
        return graph.x_axis_text == "Range (Millimeters)" && graph.series.ydata.size() > 100 &&
               graph.vertical_bar_x > 0;
    }));
    EXPECT_TRUE(window().state.graph_display_mode == "analog_envelope");
    // The marker sits near the simulated echo.
    EXPECT_NEAR(window().range_graph_display->vertical_bar_x, 1200, 150);

    ask_.save_path = file("envelope.csv");
    ASSERT_TRUE(wait_for([&] { return log_pane().starts_with("AE On"); })) << log_pane();
    click(window().save_envelope_button);
    ASSERT_TRUE(wait_for([&] { return log_pane().starts_with("Envelope Saved!"); })) << log_pane();
    auto saved = lines_of(ask_.save_path);
    auto raw = std::find(saved.begin(), saved.end(), "Raw AE:");
    ASSERT_NE(raw, saved.end());
    EXPECT_GT(std::distance(raw, saved.end()), 100);

    click(window().range_history_checkbox);
    ASSERT_TRUE(wait_for([&] {
        return window().range_graph_display->x_axis_text == "Number of Range Readings" &&
               log_pane().starts_with("AE Off");
    })) << log_pane();
    ASSERT_TRUE(wait_for([&] {
        const auto& y = window().range_graph_display->series.ydata;
        return !y.empty() && y.back() == 1200;
    }));
}

// No target is given, yet the wait expects 1500 mm. Each command clears the log first, so its
// outcome is looked for at the start of the pane.
TEST_F(program, commands_report_their_outcome_in_the_log) {
    auto& sensor =
        bus_.attach_ultrasonic({.part_number = "KD0161", .serial = "KD161E05", .lines_per_second = 20});
    start();
    ASSERT_TRUE(wait_for([&] { return shown(window().raw_range_display) == "1500 mm"; }));
    const std::pair<UIElements::button*, const char*> steps[] = {
        {window().teach_button, "Teach Complete!"},
        {window().reset_training_button, "Reset Complete!"},
        {window().enable_temp_compensation_button, "Temperature On"},
        {window().disable_temp_compensation_button, "Temperature Off"},
    };
    for (const auto& [button, outcome] : steps) {
        click(button);
        ASSERT_TRUE(wait_for([&] { return log_pane().starts_with(outcome); }))
            << outcome << ": " << log_pane();
    }
    EXPECT_FALSE(sensor.temperature_compensation_on());
}

// The lidar is found with no part number given, so finding it may take up to 60 s. Its strength is
// shown and the teach button hidden. The expected frame-rate and wiper frames are searched for
// anywhere in what was written. The last wait shows readings still come after both settings.
TEST_P(program_on_each_backend, the_lidar_is_found_by_its_rate_and_takes_its_frames) {
    auto& lidar = bus_.attach_lidar({.serial = "KD214E01", .baud = 460800, .frame_rate = 100});
    start();
    ASSERT_TRUE(wait_for([&] { return title().find("KD0214") != std::string::npos; }, 60)) << title();
    ASSERT_TRUE(wait_for([&] { return shown(window().brightness_display) == "4567"; }, 20));
    EXPECT_TRUE(window().brightness_display->isVisible());
    EXPECT_FALSE(window().teach_button->isVisible());

    type_into(window().lidar_frame_rate_entry, "250");
    click(window().set_lidar_frame_rate_button);
    const std::vector<uint8_t> frame_rate = {0x5A, 0x06, 0x03, 0xFA, 0x00, 0x5D, 0x5A, 0x04, 0x11, 0x6F};
    ASSERT_TRUE(wait_for([&] {
        auto sent = lidar.written();
        return std::search(sent.begin(), sent.end(), frame_rate.begin(), frame_rate.end()) != sent.end();
    }));
    EXPECT_EQ(lidar.frame_rate(), 250);
    type_into(window().wiper_cycle_entry, "300");
    click(window().wiper_cycle_entry_button);
    const std::array<uint8_t, 8> wiper_time = {0xAA, 0x55, 0xF0, 0x00, 0x01, 0x2C, 0x00, 0xB2};
    ASSERT_TRUE(wait_for([&] {
        auto frames = lidar.wiper_frames();
        return std::find(frames.begin(), frames.end(), wiper_time) != frames.end();
    }));
    ASSERT_TRUE(wait_for([&] { return shown(window().brightness_display) == "4567"; }, 20));
}

// Unplugging raises the retry question. The scripted answer plugs the sensor back in and says yes,
// readings resume, and the history from before the unplug is still saved.
TEST_P(program_on_each_backend, an_unplugged_sensor_is_asked_about_and_continues_after_yes) {
    bus_.attach_ultrasonic({.part_number = "KD0161",
                            .serial = "KD161E06",
                            .lines_per_second = 20,
                            .target = sim::target_path::fixed(1300)});
    start();
    ASSERT_TRUE(wait_for([&] { return window().state.range_history.size() >= 30; }));
    const size_t before = window().state.range_history.size();

    ask_.on_yes_no = [&] {
        bus_.plug("KD161E06");
        return true;
    };
    bus_.unplug("KD161E06");
    ASSERT_TRUE(wait_for([&] { return window().state.range_history.size() >= before + 10; }));
    auto asked = ask_.asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(
        asked.front().starts_with("ERROR: The sensor was disconnected. \n Would you like to retry?\n"));

    ask_.save_path = file("history.csv");
    click(window().save_history_button);
    ASSERT_TRUE(wait_for([&] { return log_pane().starts_with("History Saved!"); }));
    auto saved = lines_of(ask_.save_path);
    auto header = std::find(saved.begin(), saved.end(), "Timestamp,Range");
    ASSERT_NE(header, saved.end());
    // The window clears its history a few readings before the director does, so the file
    // may hold a few fewer than the window counted; a lost history would hold only the ten
    // or so readings since the sensor came back.
    auto end = std::find(header, saved.end(), std::string());
    EXPECT_GE(static_cast<size_t>(std::distance(header + 1, end)), before + 4);
}

}  // namespace
}  // namespace halvenmark

// The QApplication is created before the tests run so that every test's widgets have an
// application on this thread.
int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
