// The poll applying the director's messages: readings, graph modes, the log, sensor kinds
// and the per-model setup.
#include <cmath>

#include "window_fixture.h"

namespace halvenmark {
namespace {

using strings = std::vector<std::string>;
using doubles = std::vector<double>;

// isHidden tests only the widget's own hidden flag, so a control counts as shown here even though
// the offscreen window itself is never shown.
bool shown(QWidget* control) { return !control->isHidden(); }

// A raw range equal to max_range (5000 of 5000) is treated as no target on all three displays, yet
// the reading still goes into the history and onto the graph.
TEST_F(window_test, a_reading_at_the_maximum_range_shows_no_target_but_is_recorded_and_plotted) {
    deliver(range_message(int64_t{5000}, 5000, 5000));
    EXPECT_EQ(window->raw_range_display->get(), "No Target!");
    EXPECT_EQ(window->fill_value->get(), "No Target!");
    EXPECT_EQ(window->liters_display->get(), "No Target!");
    EXPECT_FALSE(window->state.target_found);
    EXPECT_EQ(window->state.range_history, doubles{5000});
    EXPECT_EQ(window->range_graph_display->series.new_data, doubles{5000});
    // The live series numbers its x values from 1, so the first reading sits at x = 1.
    EXPECT_EQ(window->range_graph_display->series.new_xdata, doubles{1});
    // With no target found, the vertical bar is expected at x = -10.
    EXPECT_EQ(window->range_graph_display->vertical_bar_x, -10);
    // The teach value comes from range_message's default teach of 80.
    EXPECT_EQ(window->teach_display->get(), "80");
}

// The text keeps up to two decimals in mm and in inches (304.816 shows as 304.82) and is always
// whole with ".0" in cm (123.4 shows as "123.0 cm" and is recorded as 123); the plotted value
// drops the fraction (304.8 plots as 304).
TEST_F(window_test, a_range_shows_in_the_display_unit_as_whole_or_fractional) {
    const struct {
        display_unit unit;
        number_value data;
        std::string text;
        double recorded;
        double plotted;
    } cases[] = {
        {display_unit::millimetres, int64_t{1234}, "1234 mm", 1234, 1234},
        {display_unit::millimetres, 304.8, "304.8 mm", 304.8, 304},
        {display_unit::millimetres, 304.816, "304.82 mm", 304.816, 304},
        {display_unit::centimetres, 123.4, "123.0 cm", 123, 123},
        {display_unit::centimetres, int64_t{150}, "150.0 cm", 150, 150},
        {display_unit::inches, 48.58, "48.58 in", 48.58, 48},
        {display_unit::inches, int64_t{12}, "12.0 in", 12, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Setting the unit and clearing the history on each case leaves exactly one reading in
        // each history.
        window->state.set_unit(c.unit);
        window->clear_history();
        // A raw range of 100 is below the default max_range of 5000, so every case finds a target.
        deliver(range_message(c.data, 100));
        EXPECT_EQ(window->raw_range_display->get(), c.text);
        EXPECT_TRUE(window->state.target_found);
        EXPECT_EQ(window->state.range_history, doubles{c.recorded});
        EXPECT_EQ(window->range_graph_display->series.new_data, doubles{c.plotted});
    }
}

// After lidar_flag the strength goes onto the second series, which also numbers its x values from
// 1.
TEST_F(window_test, a_lidar_strength_shows_as_brightness_and_plots_on_the_second_series) {
    deliver(queue_message("lidar_flag"));
    deliver(data_message("add_strength_range", int64_t{456}));
    EXPECT_EQ(window->brightness_display->get(), "456");
    EXPECT_EQ(window->state.strength_history, std::vector<int64_t>{456});
    EXPECT_TRUE(window->range_graph_display->series.display_second_dataset);
    EXPECT_EQ(window->range_graph_display->series.new_data2, doubles{456});
    EXPECT_EQ(window->range_graph_display->series.new_xdata2, doubles{1});
    // A fractional strength shows with two decimals ("456.79") but is recorded whole (456).
    deliver(data_message("add_strength_range", 456.789));
    EXPECT_EQ(window->brightness_display->get(), "456.79");
    EXPECT_EQ(window->state.strength_history, (std::vector<int64_t>{456, 456}));
}

// Without lidar_flag the strength is still recorded, but the second series stays empty.
TEST_F(window_test, a_strength_without_a_lidar_is_recorded_but_not_plotted) {
    deliver(data_message("add_strength_range", int64_t{456}));
    EXPECT_EQ(window->state.strength_history, std::vector<int64_t>{456});
    EXPECT_TRUE(window->range_graph_display->series.new_data2.empty());
}

// The operator flips one box of the pair; the poll sets the other and tells the director.
TEST_F(window_test, the_graph_mode_boxes_act_as_a_pair) {
    // The order reverses between directions: entering the envelope posts enable_debug before
    // enable_ae, and leaving it posts disable_ae before disable_debug.
    const strings to_envelope = {"enable_debug", "enable_ae"};
    const strings to_history = {"disable_ae", "disable_debug"};
    const struct {
        const char* name;
        bool start_in_envelope;
        bool flip_envelope_box;
        strings posted;
        bool envelope_after;
    } cases[] = {
        {"tick Analog Envelope", false, true, to_envelope, true},
        {"untick Range History", false, false, to_envelope, true},
        {"untick Analog Envelope", true, true, to_history, false},
        {"tick Range History", true, false, to_history, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The director's message sets the starting mode, and take_posted then drops whatever that
        // message posted, so only the flip's commands are compared.
        deliver(data_message("set_graph_mode", std::string(c.start_in_envelope ? "envelope" : "range")));
        take_posted();
        UIElements::checkbox* box =
            c.flip_envelope_box ? window->AE_checkbox : window->range_history_checkbox;
        // Flipping either box of the pair gives the same outcome: ticking Analog Envelope and
        // unticking Range History both end in the envelope view.
        box->set_state(!box->get_value());
        poll();
        EXPECT_EQ(posted_cmds(), c.posted);
        EXPECT_EQ(window->AE_checkbox->get_value(), c.envelope_after);
        EXPECT_EQ(window->range_history_checkbox->get_value(), !c.envelope_after);
        EXPECT_EQ(window->state.graph_display_mode, c.envelope_after ? "analog_envelope" : "range_history");
        EXPECT_EQ(window->range_graph_display->x_axis_text,
                  c.envelope_after ? "Range (Millimeters)" : "Number of Range Readings");
        // A second poll must post nothing, or the poll's own change to the partner box would be
        // taken for an operator click and sent again.
        poll();
        EXPECT_EQ(posted_cmds(), strings{}) << "the poll's own change is not a click";
    }
}

// Readings that arrive in the envelope view still go into range_history; on leaving the view the
// whole series is redrawn from it.
TEST_F(window_test, leaving_the_envelope_view_redraws_the_whole_range_history) {
    deliver(range_message(int64_t{1000}, 100));
    window->AE_checkbox->set_state(true);
    poll();
    deliver(range_message(int64_t{1100}, 100));
    deliver(range_message(int64_t{1200}, 100));
    // Only the reading taken before the switch, 1000, reached the graph.
    EXPECT_EQ(window->range_graph_display->series.new_data, doubles{1000})
        << "not plotted in the envelope view";
    EXPECT_EQ(window->state.range_history, (doubles{1000, 1100, 1200}));
    window->AE_checkbox->set_state(false);
    poll();
    const auto& series = window->range_graph_display->series;
    EXPECT_EQ(series.new_data, (doubles{1000, 1100, 1200}));
    // A redraw numbers x from 0, unlike live appending, which starts at 1.
    EXPECT_EQ(series.new_xdata, (doubles{0, 1, 2}));
    EXPECT_TRUE(series.new_data2.empty());
}

// The director answers an envelope request with set_graph_mode "range": the window falls back to
// Range History and posts only clear_history, with no disable_ae or disable_debug.
TEST_F(window_test, set_graph_mode_after_a_failed_switch_ticks_range_history_and_posts_only_the_clear) {
    window->AE_checkbox->set_state(true);
    poll();
    EXPECT_EQ(posted_cmds(), (strings{"enable_debug", "enable_ae"}));
    deliver(data_message("set_graph_mode", std::string("range")));
    EXPECT_EQ(posted_cmds(), strings{"clear_history"});
    EXPECT_FALSE(window->AE_checkbox->get_value());
    EXPECT_TRUE(window->range_history_checkbox->get_value());
    EXPECT_EQ(window->state.graph_display_mode, "range_history");
    EXPECT_EQ(window->range_graph_display->x_axis_text, "Number of Range Readings");
    poll();
    EXPECT_EQ(posted_cmds(), strings{});
}

TEST_F(window_test, the_envelope_is_spaced_by_the_speed_of_sound) {
    // At 293.15 K the sqrt term is about 1.0359; with the other factors, the expression gives
    // about 5.8285 per millimetre, which is checked against a literal below.
    const double at_room = 1 / (std::sqrt(293.15 / 273.15) * 643.855 * 0.514444) * 2 * 1000;
    // At 273.15 K the sqrt term is 1, so the factor is larger and the samples are spaced more
    // closely.
    const double at_freezing = 1 / (643.855 * 0.514444) * 2 * 1000;
    const struct {
        number_value temperature;
        double per_millimetre;
    } cases[] = {{int64_t{-1}, at_room}, {293.15, at_room}, {273.15, at_freezing}};
    EXPECT_NEAR(at_room, 5.8285, 1e-4);
    deliver(data_message("set_graph_mode", std::string("envelope")));
    // The offset of 40 and the debug range of 100 set only the vertical bar; the samples do not
    // depend on them.
    deliver(data_message("set_ae_range_offset", int64_t{40}));
    deliver(queue_message("new_debug_range").with("data", int64_t{100}).with("temperature", int64_t{-1}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.per_millimetre);
        queue_message envelope("new_ae");
        std::visit([&](auto t) { envelope.with("temperature", t); }, c.temperature);
        deliver(envelope.with("data", std::vector<int64_t>{10, 200, 30})
                    .with("time_per_reading_constant", int64_t{50}));
        const auto& series = window->range_graph_display->series;
        EXPECT_EQ(series.new_data, (doubles{10, 200, 30}));
        ASSERT_EQ(series.new_xdata.size(), 3u);
        EXPECT_DOUBLE_EQ(series.new_xdata[0], 0);
        // Sample i is placed at i × 50 / factor; at room temperature sample 1 is at about 50 /
        // 5.8285 ≈ 8.58.
        EXPECT_DOUBLE_EQ(series.new_xdata[1], 50 / c.per_millimetre);
        EXPECT_DOUBLE_EQ(series.new_xdata[2], 100 / c.per_millimetre);
        // The bar is placed at (debug range × time constant + offset) / factor; at room
        // temperature that is 5040 / 5.8285 ≈ 864.7.
        EXPECT_DOUBLE_EQ(window->range_graph_display->vertical_bar_x, (100 * 50 + 40) / c.per_millimetre);
    }
}

// In the Range History view an envelope is stored in state.analog_envelope, but the graph series
// stays empty.
TEST_F(window_test, an_envelope_in_the_range_history_view_is_kept_but_not_drawn) {
    deliver(queue_message("new_ae")
                .with("data", std::vector<int64_t>{1, 2})
                .with("temperature", int64_t{-1})
                .with("time_per_reading_constant", int64_t{50}));
    EXPECT_EQ(window->state.analog_envelope, (std::vector<int64_t>{1, 2}));
    EXPECT_TRUE(window->range_graph_display->series.new_data.empty());
}

// In both cases the title clears the history and returns the boxes to Range History; the extra
// disable_ae is posted only when the model is commandable.
TEST_F(window_test, set_title_bar_clears_and_turns_the_envelope_off_only_on_a_commandable_model) {
    const struct {
        bool commandable;
        strings posted;
    } cases[] = {{true, {"clear_history", "disable_ae"}}, {false, {"clear_history"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandable);
        // Each case first ticks the envelope box and adds one reading, then drops those posts, so
        // only what the title message posts is compared.
        deliver(data_message("set_commandable", c.commandable));
        window->AE_checkbox->set_state(true);
        poll();
        deliver(range_message(int64_t{900}, 100));
        take_posted();
        deliver(data_message("set_title_bar", std::string("Velmoran Halvenmark V1.2.1 - QL8801")));
        EXPECT_EQ(posted_cmds(), c.posted);
        EXPECT_EQ(window->windowTitle().toStdString(), "Velmoran Halvenmark V1.2.1 - QL8801");
        EXPECT_FALSE(window->AE_checkbox->get_value());
        EXPECT_TRUE(window->range_history_checkbox->get_value());
        EXPECT_EQ(window->state.graph_display_mode, "range_history");
        EXPECT_TRUE(window->state.range_history.empty());
        EXPECT_TRUE(window->range_graph_display->series.new_data.empty());
    }
}

TEST_F(window_test, commandable_and_temperature_messages_recolour_without_disabling) {
    // Running false before true also checks that the colours switch back.
    for (bool commandable : {false, true}) {
        SCOPED_TRACE(commandable);
        const std::string colour = commandable ? "#559656" : "#AAAAAA";
        deliver(data_message("set_commandable", commandable));
        // The togglable flag is given the same value as the commandable flag, so one colour
        // applies to all six buttons, the two temperature compensation buttons included.
        deliver(data_message("set_temp_comp_togglable", commandable));
        for (UIElements::button* b :
             {window->save_envelope_button, window->teach_button, window->reset_training_button,
              window->configure_max_range_button, window->enable_temp_compensation_button,
              window->disable_temp_compensation_button}) {
            EXPECT_EQ(b->color(), colour);
            // Both flags only recolour the buttons; every button stays enabled.
            EXPECT_TRUE(b->widget->isEnabled());
        }
        EXPECT_EQ(window->AE_checkbox->color(), commandable ? "White" : "#AAAAAA");
        EXPECT_EQ(window->range_history_checkbox->color(), commandable ? "White" : "#AAAAAA");
        // Only the teach entry is enabled or disabled by the commandable flag.
        EXPECT_EQ(window->teach_display->widget->isEnabled(), commandable);
        EXPECT_EQ(window->state.most_recent_commandable, commandable);
    }
}

// Each add_log_msg replaces the pane's text instead of appending to it.
TEST_F(window_test, the_log_pane_shows_only_the_latest_message) {
    deliver(data_message("add_log_msg", std::string("Working...\n")));
    deliver(data_message("add_log_msg", std::string("Teach Complete!\n")));
    EXPECT_EQ(window->command_display->text(), "Teach Complete!\n");
    deliver(queue_message("clear_log"));
    EXPECT_EQ(window->command_display->text(), "");
}

TEST_F(window_test, sensor_kind_and_tank_mode_show_their_groups_in_the_same_poll) {
    // The first poll lays out the default ultrasonic controls: teach is shown, while the wiper and
    // the range indicator are hidden.
    poll();
    EXPECT_TRUE(shown(window->teach_button));
    EXPECT_FALSE(shown(window->start_wiper_button));
    EXPECT_FALSE(shown(window->range_indicator));
    // tank_mode is called directly; its controls appear by the next poll.
    window->tank_mode();
    poll();
    EXPECT_TRUE(shown(window->range_indicator));
    EXPECT_TRUE(shown(window->tank_mode_button));
    EXPECT_FALSE(shown(window->trigger_detection_button));

    // lidar_flag turns tank mode off and hides both the tank and ultrasonic groups in the same
    // poll.
    deliver(queue_message("lidar_flag"));
    EXPECT_FALSE(window->state.tank_flag);
    EXPECT_TRUE(window->state.lidar_flag);
    for (QWidget* control : window->tank_group) EXPECT_FALSE(shown(control));
    for (QWidget* control : window->ultrasonic_group) EXPECT_FALSE(shown(control));
    for (QWidget* control : window->lidar_group) EXPECT_TRUE(shown(control));
    EXPECT_TRUE(window->range_graph_display->series.display_second_dataset);

    // not_lidar brings back the ultrasonic group and turns the second series off.
    deliver(queue_message("not_lidar"));
    for (QWidget* control : window->ultrasonic_group) EXPECT_TRUE(shown(control));
    for (QWidget* control : window->lidar_group) EXPECT_FALSE(shown(control));
    EXPECT_FALSE(window->range_graph_display->series.display_second_dataset);
}

TEST_F(window_test, entry_messages_fill_their_entries) {
    deliver(data_message("set_baud_rate_entry", std::string("19200")));
    EXPECT_EQ(window->baud_rate_entry->get(), "19200");
    // Setting the ultrasonic baud rate posts nothing, but setting the lidar baud rate posts
    // clear_history.
    EXPECT_EQ(posted_cmds(), strings{});
    deliver(data_message("set_lidar_baud_rate_entry", std::string("921600")));
    EXPECT_EQ(window->lidar_baud_rate_entry->get(), "921600");
    EXPECT_EQ(posted_cmds(), strings{"clear_history"});
    deliver(queue_message("lidar_flag"));
    // The button is hidden by hand so the check below shows that frame_rate_change shows it again.
    window->trigger_detection_button->hide();
    deliver(data_message("frame_rate_change", int64_t{250}));
    EXPECT_EQ(window->lidar_frame_rate_entry->get(), "250");
    EXPECT_TRUE(shown(window->trigger_detection_button));
}

// The message is taken from the queue, which ends empty, and nothing is posted in reply.
TEST_F(window_test, kinds_without_a_handler_are_taken_and_dropped) {
    for (const char* cmd : {"led", "trigger_data_frame", "no_such_kind"}) {
        SCOPED_TRACE(cmd);
        deliver(queue_message(cmd));
        EXPECT_EQ(from_director.size(), 0u);
        EXPECT_EQ(posted_cmds(), strings{});
    }
}

// A vector where add_log_msg expects a string gets the message dropped, and the next poll still
// applies the following message.
TEST_F(window_test, a_message_with_a_mistyped_field_is_dropped_and_the_poll_goes_on) {
    deliver(data_message("add_log_msg", std::vector<int64_t>{1}));
    deliver(data_message("add_log_msg", std::string("Connected!\n")));
    EXPECT_EQ(window->command_display->text(), "Connected!\n");
}

// The per-model setup of a known ultrasonic model, as the director sends it on connecting.
TEST_F(window_test, a_burst_of_eleven_messages_is_applied_in_order_one_per_poll) {
    const std::vector<queue_message> burst = {
        data_message("set_baud_rate_entry", std::string("9600")),
        data_message("set_lidar_baud_rate_entry", std::string("115200")),
        data_message("set_baud_rate_entry", std::string("57600")),
        data_message("set_lidar_baud_rate_entry", std::string("230400")),
        data_message("set_commandable", false),
        data_message("set_ae_range_offset", int64_t{12}),
        data_message("set_temp_comp_togglable", false),
        queue_message("not_lidar"),
        queue_message("not_lidar"),
        data_message("add_log_msg", std::string("Connected!\n")),
        data_message("set_title_bar", std::string("Velmoran Halvenmark V1.2.1 - QL8801")),
    };
    // The whole burst is queued at once, so the loop checks that each poll takes only one message.
    for (const auto& message : burst) from_director.push(message);
    // The baud entry changes only on the poll that applies a set_baud_rate_entry (the first and
    // third), so "9600" holds for two polls.
    const strings baud_after_each = {"9600",  "9600",  "57600", "57600", "57600", "57600",
                                     "57600", "57600", "57600", "57600", "57600"};
    for (std::size_t i = 0; i < burst.size(); ++i) {
        SCOPED_TRACE(burst[i].cmd);
        poll();
        EXPECT_EQ(from_director.size(), burst.size() - i - 1);
        EXPECT_EQ(window->baud_rate_entry->get(), baud_after_each[i]);
    }
    EXPECT_EQ(window->lidar_baud_rate_entry->get(), "230400");
    // Grey comes from set_commandable false; the same grey on the temperature compensation button
    // comes from set_temp_comp_togglable false.
    EXPECT_EQ(window->teach_button->color(), "#AAAAAA");
    EXPECT_EQ(window->enable_temp_compensation_button->color(), "#AAAAAA");
    EXPECT_EQ(window->state.ae_range_offset, 12);
    EXPECT_EQ(window->command_display->text(), "Connected!\n");
    EXPECT_EQ(window->windowTitle().toStdString(), "Velmoran Halvenmark V1.2.1 - QL8801");
    // Two clear_history posts come from the lidar baud rate messages and one from the title; there
    // is no disable_ae because the model is not commandable.
    EXPECT_EQ(posted_cmds(), (strings{"clear_history", "clear_history", "clear_history"}));
}

}  // namespace
}  // namespace halvenmark
