// The window on a replay: what its title says and the settings it starts with.
#include "window_fixture.h"

namespace halvenmark {
namespace {

using strings = std::vector<std::string>;

// Appended to every title the window shows while replaying.
constexpr const char* note = " - replay of session 12, speed 10";

TEST_F(window_test, a_replay_is_said_after_every_title_and_its_sensor_gets_no_command_when_it_connects) {
    // Millimetres with no tank: the title becomes the bare name plus the note, and nothing is
    // posted.
    window->show_replay(note, unit_setting{display_unit::millimetres, "millimeter"}, std::nullopt);
    EXPECT_EQ(window->windowTitle().toStdString(), "Velmoran Halvenmark - replay of session 12, speed 10");
    EXPECT_EQ(posted_cmds(), strings{});
    deliver(data_message("set_commandable", true));
    // Even though the model is commandable, the replayed title posts only clear_history, with none
    // of the disable_ae that a live connection posts.
    deliver(
        data_message("set_title_bar", std::string("Velmoran Halvenmark V1.2.1 - 0 - KD0161 Quillaro - S1")));
    EXPECT_EQ(window->windowTitle().toStdString(),
              "Velmoran Halvenmark V1.2.1 - 0 - KD0161 Quillaro - S1 - replay of session 12, speed 10");
    EXPECT_EQ(posted_cmds(), strings{"clear_history"});
}

TEST_F(window_test, a_replay_starts_with_the_unit_and_the_tank_its_session_began_with) {
    const tank_setting tank{.height = 2400,
                            .width = 1200,
                            .length = 800,
                            .max_fill = 200,
                            .type = "rectangular",
                            .tank_mode = true,
                            .volume = 2304};
    window->show_replay(note, unit_setting{display_unit::centimetres, "centimeters"}, tank);
    EXPECT_EQ(window->state.unit(), display_unit::centimetres);
    EXPECT_TRUE(window->state.tank_flag);
    EXPECT_EQ(window->tank_height_entry->get(), "2400");
    EXPECT_EQ(window->tank_width_entry->get(), "1200");
    EXPECT_EQ(window->tank_length_entry->get(), "800");
    // The range offset entry is filled with height minus max_fill: 2400 − 200 = 2200.
    EXPECT_EQ(window->range_offset_entry->get(), "2200");
    EXPECT_TRUE(window->rectangular_checkbox->get_value());
    EXPECT_FALSE(window->cyclinder_checkbox->get_value());
    // The director has them all before the first reading.
    const std::vector<queue_message> posted = take_posted();
    strings cmds;
    for (const queue_message& message : posted) cmds.push_back(message.cmd);
    // Each setting is followed by its clear_history, and the tank parameters come last, so the
    // test reads them from posted.back().
    EXPECT_EQ(cmds, (strings{"change unit to cm", "clear_history", "tank_mode", "clear_history",
                             "tank_parameters_update"}));
    const queue_message& update = posted.back();
    EXPECT_EQ(update.number("tank_height"), 2400);
    EXPECT_EQ(update.number("tank_length"), 800);
    EXPECT_EQ(update.get<std::string>("tank_type"), "rectangular");
    EXPECT_EQ(update.number("max_fill"), 200);
    EXPECT_TRUE(update.get<bool>("tank_flag"));
    // A unit button pressed before, even millimetres, is pressed again: its name goes into the
    // history file.
    auto again = std::make_unique<main_window>(ui_context{from_director, to_director, time, ask});
    again->show_replay(note, unit_setting{display_unit::millimetres, "millimeters"}, std::nullopt);
    EXPECT_EQ(posted_cmds(), (strings{"change unit to mm", "clear_history"}));
}

}  // namespace
}  // namespace halvenmark
