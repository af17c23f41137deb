// The operator's actions: what each posts, its input checks and what it writes in the log.
#include "window_fixture.h"

namespace halvenmark {
namespace {

using strings = std::vector<std::string>;

// Each unit action, run from a state holding one range reading, must post the unit change and then
// clear_history, set exactly one of the three unit flags, and empty the range history. The clock
// is advanced 3 s first, so the new range start time can be told apart from the earlier one.
TEST_F(window_test, the_unit_buttons_post_the_unit_then_clear_and_switch_the_flags) {
    // Each case holds a pointer to a member function, called through the window with the .*
    // operator.
    const struct {
        void (main_window::*action)();
        const char* cmd;
        const char* name;
        int mm, cm, inches;
    } cases[] = {
        {&main_window::inch, "change unit to inches", "inches", 0, 0, 1},
        {&main_window::cm, "change unit to cm", "centimeters", 0, 1, 0},
        {&main_window::mm, "change unit to mm", "millimeters", 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cmd);
        // A reading is delivered first so there is history to clear. take_posted then drops what
        // that delivery posted, so only the action's own posts are counted.
        deliver(range_message(int64_t{1000}, 100));
        take_posted();
        time.advance(3);
        ((*window).*c.action)();
        const auto posted = take_posted();
        ASSERT_EQ(posted.size(), 2u);
        EXPECT_EQ(posted[0].cmd, c.cmd);
        // data carries the full unit name, which differs from the word in cmd: "cm" against
        // "centimeters".
        EXPECT_EQ(posted[0].get<std::string>("data"), c.name);
        EXPECT_EQ(posted[1].cmd, "clear_history");
        EXPECT_EQ(window->state.unit_mm, c.mm);
        EXPECT_EQ(window->state.unit_cm, c.cm);
        EXPECT_EQ(window->state.unit_inches, c.inches);
        EXPECT_TRUE(window->state.range_history.empty());
        EXPECT_EQ(window->state.range_start_time, time.now());
    }
}

// Tank mode turns the lidar flag set by the delivered message off, and a second press turns tank
// mode off without turning the lidar flag back on. Each press posts tank_mode and then
// clear_history.
TEST_F(window_test, tank_mode_twice_returns_to_off_and_leaves_the_lidar_flag_false) {
    deliver(queue_message("lidar_flag"));
    window->tank_mode();
    EXPECT_TRUE(window->state.tank_flag);
    EXPECT_FALSE(window->state.lidar_flag);
    window->tank_mode();
    EXPECT_FALSE(window->state.tank_flag);
    EXPECT_FALSE(window->state.lidar_flag);
    EXPECT_EQ(posted_cmds(), (strings{"tank_mode", "clear_history", "tank_mode", "clear_history"}));
}

TEST_F(window_test, the_max_range_prompt_posts_only_an_entered_number) {
    // The first answer, nullopt, stands for a prompt with no number, and nothing is posted. The
    // second answer, 5000, is posted as value. Both calls prompt, so the log holds two entries,
    // and the first is checked in full.
    ask.integer_answers = {std::nullopt, 5000};
    window->configure_max_range();
    EXPECT_TRUE(take_posted().empty());
    window->configure_max_range();
    const auto posted = take_posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].cmd, "configure_max_range");
    EXPECT_EQ(posted[0].get<int64_t>("value"), 5000);
    const auto asked = ask.log();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].kind, "integer");
    EXPECT_EQ(asked[0].title, "Configure Max Range");
    EXPECT_EQ(
        asked[0].text,
        "Please enter the desired maximum range in millimeters\n(Note: This will be rounded to the nearest "
        "integer in the native units of the sensor.)");
}

TEST_F(window_test, save_history_sends_the_entries_as_typed_and_the_recording_times) {
    // The entries go out as typed strings, not numbers: "2700.5" stays as written, and the others
    // keep their starting texts 3000, 500 and 500. The two times are the fixture clock at the
    // test's start and the time 42.5 s later.
    const double start = time.now();
    window->range_offset_entry->set("2700.5");
    time.advance(42.5);
    window->save_range_history();
    const auto posted = take_posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].cmd, "save_history");
    EXPECT_EQ(posted[0].get<tank_data>("tank_data"),
              (tank_data{"3000", "500", "500", "2700.5", start, start + 42.5}));
}

TEST_F(window_test, clear_history_empties_the_histories_and_the_graph) {
    // With lidar on, one range reading and one strength reading are recorded. Clearing must empty
    // both histories and both graph buffers, restart the range time at now (7 s later), and post
    // only clear_history.
    deliver(queue_message("lidar_flag"));
    deliver(range_message(int64_t{1000}, 100));
    deliver(data_message("add_strength_range", int64_t{300}));
    time.advance(7);
    take_posted();
    window->clear_history();
    EXPECT_TRUE(window->state.range_history.empty());
    EXPECT_TRUE(window->state.strength_history.empty());
    EXPECT_EQ(window->state.range_start_time, time.now());
    EXPECT_TRUE(window->range_graph_display->series.new_data.empty());
    EXPECT_TRUE(window->range_graph_display->series.new_data2.empty());
    EXPECT_EQ(posted_cmds(), strings{"clear_history"});
}

// Every row of the five entry actions: accepted, refused and unreadable input.
TEST_F(window_test, the_entry_actions_check_their_numbers) {
    // For each case: the text typed, the exact log afterwards, the entry's text afterwards, the
    // commands posted, and the data of the first post, which is read only when something is
    // posted.
    struct entry_case {
        const char* name;
        void (main_window::*action)();
        UIElements::text_entry* main_window::*entry;
        std::string typed;
        std::string log;
        std::string entry_after;
        strings posted;
        int64_t sent;
    };
    const auto baud = &main_window::update_baud_rate;
    const auto frame = &main_window::update_lidar_frame_rate;
    const auto cycle = &main_window::update_wiper_cycle_rate;
    const auto trips = &main_window::update_wiper_trips;
    const auto lidar_baud = &main_window::update_lidar_baud_rate;
    const strings baud_posts = {"manual_baud_rate", "clear_history"};
    const strings frame_posts = {"lidar_frame_rate", "clear_history"};
    // Across these cases, baud refuses values below 1 and non-numbers, then resets to 9600 and
    // still posts 9600. Frame rate accepts 0 to 1000, refuses values outside that range without
    // posting or changing the entry, and resets a non-integer to 100. Wiper time accepts 65534 and
    // refuses 0 and 65535. Trips accept 10 and refuse 0 and 11. An unreadable lidar baud rate
    // restores 115200 but posts nothing.
    const entry_case cases[] = {
        {"baud 19200", baud, &main_window::baud_rate_entry, "19200", "Baud Set at 19200!", "19200",
         baud_posts, 19200},
        // A rate below 1 is no rate: it is refused as a text that is not a whole number is.
        {"baud -5", baud, &main_window::baud_rate_entry, " -5 ", "Baud Set Failed!\nBaud Set at 9600!",
         "9600", baud_posts, 9600},
        {"baud 0", baud, &main_window::baud_rate_entry, "0", "Baud Set Failed!\nBaud Set at 9600!", "9600",
         baud_posts, 9600},
        {"baud -0", baud, &main_window::baud_rate_entry, "-0", "Baud Set Failed!\nBaud Set at 9600!", "9600",
         baud_posts, 9600},
        {"baud 1", baud, &main_window::baud_rate_entry, "1", "Baud Set at 1!", "1", baud_posts, 1},
        {"baud abc", baud, &main_window::baud_rate_entry, "abc", "Baud Set Failed!\nBaud Set at 9600!",
         "9600", baud_posts, 9600},
        {"frame 1000", frame, &main_window::lidar_frame_rate_entry, "1000", "Lidar Frame Set at 1000!",
         "1000", frame_posts, 1000},
        {"frame 0", frame, &main_window::lidar_frame_rate_entry, "0", "Lidar Frame Set at 0!", "0",
         frame_posts, 0},
        {"frame 1001",
         frame,
         &main_window::lidar_frame_rate_entry,
         "1001",
         "Invalid Lidar Frame Rate!\n",
         "1001",
         {},
         0},
        {"frame -5",
         frame,
         &main_window::lidar_frame_rate_entry,
         "-5",
         "Invalid Lidar Frame Rate!\n",
         "-5",
         {},
         0},
        {"frame 12.5", frame, &main_window::lidar_frame_rate_entry, "12.5",
         "Lidar Frame Set Failed!\nLidar Frame Set at 100!", "100", frame_posts, 100},
        {"wiper time 65534",
         cycle,
         &main_window::wiper_cycle_entry,
         "65534",
         "Lidar Wiper Cycle Set at 65534!",
         "65534",
         {"lidar_wiper_cycle_rate"},
         65534},
        {"wiper time 65535",
         cycle,
         &main_window::wiper_cycle_entry,
         "65535",
         "Invalid Wiper Timer",
         "65535",
         {},
         0},
        {"wiper time 0", cycle, &main_window::wiper_cycle_entry, "0", "Invalid Wiper Timer", "0", {}, 0},
        {"wiper time empty",
         cycle,
         &main_window::wiper_cycle_entry,
         "",
         "Lidar Wiper Cycle Set Failed!\nLidar Wiper Cycle Set at 100!",
         "100",
         {"lidar_wiper_cycle_rate"},
         100},
        {"wiper trips 10",
         trips,
         &main_window::wiper_trips_entry,
         "10",
         "Lidar Wiper Trips Set at 10!\n",
         "10",
         {"lidar_wiper_trips_rate"},
         10},
        {"wiper trips 11",
         trips,
         &main_window::wiper_trips_entry,
         "11",
         "Invalid Wiper Trips Rate.\n",
         "11",
         {},
         0},
        {"wiper trips 0",
         trips,
         &main_window::wiper_trips_entry,
         "0",
         "Invalid Wiper Trips Rate.\n",
         "0",
         {},
         0},
        {"wiper trips xyz",
         trips,
         &main_window::wiper_trips_entry,
         "xyz",
         "Invalid input! Resetting to default value (1).\nLidar Wiper Trips Set at 1!\n",
         "1",
         {"lidar_wiper_trips_rate"},
         1},
        {"lidar baud 921600",
         lidar_baud,
         &main_window::lidar_baud_rate_entry,
         "921600",
         "Lidar Baud Set at 921600!\n",
         "921600",
         {"manual_lidar_baud_rate"},
         921600},
        {"lidar baud 115201",
         lidar_baud,
         &main_window::lidar_baud_rate_entry,
         "115201",
         "Invalid Lidar Baud Rate!\n",
         "115201",
         {},
         0},
        {"lidar baud fast",
         lidar_baud,
         &main_window::lidar_baud_rate_entry,
         "fast",
         "Lidar Baud Set Failed!\n",
         "115200",
         {},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Text is put in the log before each case, yet the log must then equal only the new
        // message, so each action replaces the log rather than appending to it.
        window->command_display->insert("earlier text");
        (window.get()->*c.entry)->set(c.typed);
        ((*window).*c.action)();
        EXPECT_EQ(window->command_display->text(), c.log);
        EXPECT_EQ((window.get()->*c.entry)->get(), c.entry_after);
        const auto posted = take_posted();
        strings cmds;
        for (const auto& message : posted) cmds.push_back(message.cmd);
        EXPECT_EQ(cmds, c.posted);
        // Only the first post carries the number; in the two-post cases, the second post is
        // clear_history.
        if (!posted.empty()) {
            EXPECT_EQ(posted[0].get<int64_t>("data"), c.sent);
        }
    }
}

// Clicks each button's widget, so the test proves that every button is connected to its action,
// not only that the action works.
TEST_F(window_test, the_command_buttons_post_their_messages) {
    const struct {
        UIElements::button* main_window::*button;
        strings posted;
    } cases[] = {
        {&main_window::teach_button, {"teach_sensor"}},
        {&main_window::reset_training_button, {"reset_sensor"}},
        {&main_window::enable_temp_compensation_button, {"enable_temperature_compensation"}},
        {&main_window::disable_temp_compensation_button, {"disable_temperature_compensation"}},
        {&main_window::save_envelope_button, {"save_envelope"}},
        {&main_window::trigger_detection_button, {"trigger"}},
        {&main_window::I2C_mode_button, {"I2C_mode"}},
        {&main_window::start_wiper_button, {"start_wiper"}},
        {&main_window::factory_reset_button, {"factory_reset"}},
        {&main_window::select_new_sensor_button, {"select_a_new_sensor"}},
        {&main_window::clear_history_button, {"clear_history"}},
        {&main_window::save_history_button, {"save_history"}},
        {&main_window::in_button, {"change unit to inches", "clear_history"}},
        {&main_window::cm_button, {"change unit to cm", "clear_history"}},
        {&main_window::mm_button, {"change unit to mm", "clear_history"}},
        {&main_window::tank_mode_button, {"tank_mode", "clear_history"}},
        {&main_window::set_baud_rate_button, {"manual_baud_rate", "clear_history"}},
        {&main_window::set_lidar_frame_rate_button, {"lidar_frame_rate", "clear_history"}},
        {&main_window::wiper_cycle_entry_button, {"lidar_wiper_cycle_rate"}},
        {&main_window::wiper_trips_entry_button, {"lidar_wiper_trips_rate"}},
        {&main_window::set_lidar_baud_rate_button, {"manual_lidar_baud_rate"}},
        {&main_window::configure_max_range_button, {"configure_max_range"}},
    };
    // A single queued answer, 1200, for the prompt that the configure-max-range button opens.
    ask.integer_answers = {1200};
    for (const auto& c : cases) {
        // Failures are labelled with the button's first command.
        SCOPED_TRACE(c.posted.front());
        (window.get()->*c.button)->widget->click();
        EXPECT_EQ(posted_cmds(), c.posted);
    }
}

}  // namespace
}  // namespace halvenmark
