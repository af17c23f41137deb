// The poll's tank work: the tank volume and its update to the director, the fill displays,
// the max-fill offset, the level bar and its colour, and the shape boxes.
#include "window_fixture.h"

namespace halvenmark {
namespace {

using strings = std::vector<std::string>;

class tank_test : public window_test {
protected:
    // Any message makes the poll work out the max-fill offset from the entries.
    void learn_offset() { deliver(queue_message("clear_log")); }

    // Collects only the tank_parameters_update messages in the order they were posted; any other
    // posted message is dropped here, so a test cannot inspect it after this call.
    std::vector<queue_message> parameter_updates() {
        std::vector<queue_message> updates;
        for (auto& message : take_posted())
            if (message.cmd == "tank_parameters_update") updates.push_back(std::move(message));
        return updates;
    }
};

TEST_F(tank_test, the_default_tank_holds_589_05_litres) {
    // A cylinder 500 wide and 3000 high holds π·250²·3000 mm³ ≈ 589,048,622 mm³, which is shown as
    // 589.05 litres.
    poll();
    EXPECT_EQ(window->tank_volume_entry->get(), "589.05");
}

TEST_F(tank_test, a_rectangular_tank_uses_its_length) {
    // The same 500 × 500 footprint as a box gives 500·500·3000 = 750,000,000 mm³, so the entry
    // shows 750.0.
    window->rectangular_checkbox->set_state(true);
    poll();
    EXPECT_EQ(window->tank_volume_entry->get(), "750.0");
    EXPECT_FALSE(window->cyclinder_checkbox->get_value());
    EXPECT_TRUE(window->tank_length_entry->widget->isEnabled());
}

// Each rule sets the other box and the length entry; one shape is always ticked.
TEST_F(tank_test, the_shape_boxes_keep_exactly_one_shape) {
    // Each case gives the starting shape, which box is flipped, and the expected shape; for
    // example, "untick cylinder" starts on the cylinder, clears that box, and expects the
    // rectangle to become ticked.
    const struct {
        const char* name;
        bool start_rectangular;
        bool flip_cylinder_box;
        bool rectangular_after;
    } cases[] = {
        {"tick cylinder", true, true, false},
        {"untick cylinder", false, true, true},
        {"tick rectangle", false, false, true},
        {"untick rectangle", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both boxes are set to agree, and the poll settles this start before one box is flipped.
        window->rectangular_checkbox->set_state(c.start_rectangular);
        window->cyclinder_checkbox->set_state(!c.start_rectangular);
        poll();
        UIElements::checkbox* box =
            c.flip_cylinder_box ? window->cyclinder_checkbox : window->rectangular_checkbox;
        box->set_state(!box->get_value());
        poll();
        EXPECT_EQ(window->rectangular_checkbox->get_value(), c.rectangular_after);
        EXPECT_EQ(window->cyclinder_checkbox->get_value(), !c.rectangular_after);
        EXPECT_EQ(window->tank_length_entry->widget->isEnabled(), c.rectangular_after);
    }
}

TEST_F(tank_test, a_reading_fills_the_default_tank_the_same_in_every_unit) {
    // Each range is 1500 mm expressed in that unit (150 cm, 1500 / 25.4 in), so every case should
    // give the same fill.
    const struct {
        const char* unit_button;
        number_value range;
    } cases[] = {{"mm", int64_t{1500}}, {"cm", 150.0}, {"in", 1500 / 25.4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit_button);
        if (std::string(c.unit_button) == "mm") window->mm();
        if (std::string(c.unit_button) == "cm") window->cm();
        if (std::string(c.unit_button) == "in") window->inch();
        // The offset is learned again after each unit switch, before the reading arrives.
        learn_offset();
        deliver(range_message(c.range, 1500));
        EXPECT_EQ(window->fill_value->get(), "60.0%");
        // The litres are the fill share of the whole tank: 0.6 × 589.05 = 353.43.
        EXPECT_EQ(window->liters_display->get(), "353.43 Liters");
        EXPECT_NEAR(window->state.fill_percent, 60, 1e-9);
    }
}

TEST_F(tank_test, the_tank_parameters_go_to_the_director_every_half_second) {
    poll();
    EXPECT_TRUE(parameter_updates().empty());
    time.advance(0.5);
    poll();
    EXPECT_TRUE(parameter_updates().empty()) << "only after more than half a second";
    time.advance(0.01);
    window->tank_mode();
    poll();
    const auto updates = parameter_updates();
    ASSERT_EQ(updates.size(), 1u);
    const queue_message& u = updates[0];
    EXPECT_EQ(u.get<double>("tank_height"), 3000.0);
    EXPECT_EQ(u.get<double>("tank_width"), 500.0);
    EXPECT_EQ(u.get<double>("tank_length"), 500.0);
    // The tank type is compared against "cyclindrical", spelled as it stands.
    EXPECT_EQ(u.get<std::string>("tank_type"), "cyclindrical");
    // The max_fill value equals the offset of 300 that the default entries give.
    EXPECT_EQ(u.get<double>("max_fill"), 300.0);
    EXPECT_TRUE(u.get<bool>("tank_flag"));
    // A second poll with no time advance posts nothing, so the half-second wait starts again after
    // each update.
    poll();
    EXPECT_TRUE(parameter_updates().empty());
}

TEST_F(tank_test, a_fractional_max_fill_height_zeroes_the_offset_and_stops_the_update_but_not_the_volume) {
    learn_offset();
    EXPECT_EQ(window->state.most_recent_offset, 300);
    window->range_offset_entry->set("2700.5");
    window->tank_width_entry->set("1000");
    // Advancing a full second opens the update gate, so a missing update comes from the failed
    // offset and not from the timer.
    time.advance(1);
    ::testing::internal::CaptureStdout();
    learn_offset();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Unable to find offset"), std::string::npos) << out;
    EXPECT_NE(out.find("Unable to calculate tank volume"), std::string::npos) << out;
    EXPECT_EQ(window->state.most_recent_offset, 0);
    EXPECT_TRUE(parameter_updates().empty());
    // The volume still follows the new width: π·500²·3000 mm³ ≈ 2356.19 litres.
    EXPECT_EQ(window->tank_volume_entry->get(), "2356.19");
}

TEST_F(tank_test, half_the_sensor_height_gives_the_same_offset_with_every_message) {
    // With the default sensor height of 3000, a max-fill height of 1500 gives an offset of 1500,
    // and the loop checks that this stays the same on repeated messages.
    window->range_offset_entry->set("1500");
    for (int i = 0; i < 3; ++i) {
        learn_offset();
        EXPECT_EQ(window->state.most_recent_offset, 1500);
    }
}

TEST_F(tank_test, with_the_queue_empty_the_offset_and_colour_stay) {
    learn_offset();
    // A max-fill height of 2000 would change the offset, but with no message in the queue the
    // offset still reads 300.
    window->range_offset_entry->set("2000");
    window->range_indicator->color = "red";
    poll();
    EXPECT_EQ(window->state.most_recent_offset, 300);
    EXPECT_EQ(window->range_indicator->color, "red");
}

TEST_F(tank_test, an_empty_sensor_height_leaves_the_bar_and_fails_the_fill) {
    learn_offset();
    window->tank_height_entry->set("");
    window->range_indicator->color = "purple";
    deliver(range_message(int64_t{1500}, 1500));
    poll();
    EXPECT_FALSE(window->range_indicator->drawn) << "the bar is not drawn without a height";
    // The value 16500 matches the scale that the bar falls back to for an oversized or unreadable
    // height in the next test.
    EXPECT_EQ(window->state.fill_percent, 16500);
    EXPECT_EQ(window->range_indicator->color, "#559656");
    EXPECT_EQ(window->fill_value->get(), "Loading");
    EXPECT_EQ(window->liters_display->get(), "Loading");
}

TEST_F(tank_test, the_bar_shows_the_range_below_the_max_fill_level_against_the_height) {
    const struct {
        std::string height;
        double scale;
    } cases[] = {{"3000", 3000}, {"20000", 16500}, {"abc", 16500}};
    window->range_indicator->widget->resize(155, 480);
    learn_offset();
    deliver(range_message(int64_t{1500}, 1500));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        window->tank_height_entry->set(c.height);
        poll();
        EXPECT_EQ(window->range_indicator->scale_factor, c.scale);
        ASSERT_TRUE(window->range_indicator->drawn);
        // The reading of 1500 less the 300 offset leaves 1200, so a 480-pixel bar at scale 3000
        // has its top at 192.
        EXPECT_DOUBLE_EQ(window->range_indicator->drawn->bar_top, 1200 / c.scale * 480);
    }
}

TEST_F(tank_test, a_surface_below_the_floor_turns_the_bar_purple_and_a_lost_target_keeps_it) {
    learn_offset();
    // A range of 3400 lies below the 3000 floor, so the fill turns negative.
    deliver(range_message(int64_t{3400}, 3400));
    EXPECT_LT(window->state.fill_percent, 0);
    EXPECT_EQ(window->range_indicator->color, "purple");
    // This lost-target reading must not reset the colour.
    deliver(range_message(int64_t{5000}, 5000, 5000));
    EXPECT_EQ(window->range_indicator->color, "purple");
    deliver(range_message(int64_t{1500}, 1500));
    EXPECT_EQ(window->range_indicator->color, "#559656");
}

TEST_F(tank_test, an_unchanged_level_does_not_repaint_the_bar) {
    struct paint_counter : QObject {
        int paints = 0;
        // Counts paint events and returns false, so the bar still receives and handles each event.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    window->tank_mode();
    window->show();
    learn_offset();
    deliver(range_message(int64_t{1500}, 1500));
    // Until the layout has settled, the bar's height and so its picture still change.
    for (int i = 0; i < 3; ++i) {
        poll();
        QApplication::processEvents();
    }
    // The filter is installed only after the layout has settled, so the paints counted after this
    // point come from level changes alone.
    window->range_indicator->widget->installEventFilter(&counter);
    for (int i = 0; i < 5; ++i) poll();
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    // A new range of 1000 changes the level, so at least one repaint must follow.
    deliver(range_message(int64_t{1000}, 1000));
    poll();
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
}

}  // namespace
}  // namespace halvenmark
