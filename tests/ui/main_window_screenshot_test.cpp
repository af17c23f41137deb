// Pictures of the window's screens, kept as test artefacts for a person to compare with the
// intended layout.
#include <QDir>
#include <QElapsedTimer>
#include <cstdlib>

#include "window_fixture.h"

namespace halvenmark {
namespace {

// The pictures go to the folder named by the environment variable when it is set and non-empty,
// otherwise to the build-time default. mkpath creates any missing parent folders and runs on every
// call.
QString artifact_folder() {
    const char* chosen = std::getenv("HALVENMARK_ARTIFACTS");
    const QString folder = chosen && *chosen ? QString(chosen) : QString(HALVENMARK_DEFAULT_ARTIFACTS);
    QDir().mkpath(folder);
    return folder;
}

void set_shown(const std::vector<QWidget*>& group, bool shown) {
    for (QWidget* control : group) control->setVisible(shown);
}

class screenshot_test : public window_test {
protected:
    // The groups as the poll shows them for a sensor kind and tank mode.
    void show_groups(bool lidar, bool tank) {
        // Exactly one of the ultrasonic and lidar groups is shown. Tank mode also hides the
        // trigger button, which is shown or hidden only through its group otherwise.
        set_shown(window->ultrasonic_group, !lidar);
        set_shown(window->lidar_group, lidar);
        set_shown(window->tank_group, tank);
        if (tank) window->trigger_detection_button->hide();
    }

    void save(const char* name) {
        // Redraws the plot and processes pending events so that layout and painting are current
        // before grab() captures the window.
        window->range_graph_display->update_plot();
        QApplication::processEvents();
        const QString path = QDir(artifact_folder()).filePath(name);
        // The failure message includes the path, so a folder that cannot be written is easy to
        // identify.
        ASSERT_TRUE(window->grab().save(path)) << path.toStdString();
    }

    // Every screenshot test starts with the window shown and its show and layout events already
    // processed.
    void SetUp() override {
        window->show();
        QApplication::processEvents();
    }
};

TEST_F(screenshot_test, main_screen_without_a_sensor) {
    show_groups(false, false);
    save("main_screen.png");
    EXPECT_TRUE(window->teach_button->isVisible());
    EXPECT_FALSE(window->wiper_cycle_entry_label->isVisible());
    EXPECT_FALSE(window->range_indicator->isVisible());
}

TEST_F(screenshot_test, main_screen_in_tank_mode) {
    show_groups(false, true);
    window->range_indicator->scale_factor = 3000;
    // 1500 is half of the 3000 scale factor set just above.
    window->range_indicator->set_range(1500);
    save("main_screen_tank.png");
    EXPECT_TRUE(window->range_indicator->isVisible());
    EXPECT_FALSE(window->trigger_detection_button->isVisible());
}

TEST_F(screenshot_test, main_screen_with_a_lidar) {
    show_groups(true, false);
    window->range_graph_display->enable_second_dataset();
    // Two hundred points in each series, both at x = i. The first series cycles through 1500 to
    // 1695 in steps of 5, repeating every 40 points; the calls passing true cycle through 400 to
    // 472 in steps of 3, repeating every 25.
    for (int i = 1; i <= 200; ++i) {
        window->range_graph_display->add_point(1500 + (i % 40) * 5, i);
        window->range_graph_display->add_point(400 + (i % 25) * 3, i, true);
    }
    save("main_screen_lidar.png");
    EXPECT_TRUE(window->range_graph_display->legend_shown());
}

TEST_F(screenshot_test, search_screen) {
    window->switch_to_sensor_search_frame();
    // Each row is a padded line laid out under the header's columns, plus two further strings. Row
    // 0 is then selected before the settings panel opens, so the picture shows a selection and a
    // filled nickname entry.
    window->search_results->insert(
        "0   Quillaro QL8801 ultrasonic       AB12CD34   Tank north               ",
        {"AB12CD34", "Tank north"});
    window->search_results->insert(
        "1   Glimmeron KD0214 lidar           EF56GH78                            ", {"EF56GH78", " "});
    window->search_results->widget->setCurrentRow(0);
    window->show_sensor_settings_frame();
    window->sensor_nickname_entry->set("Tank north");
    save("search_screen.png");
    EXPECT_TRUE(window->sensor_settings_frame->isVisible());
}

}  // namespace
}  // namespace halvenmark
