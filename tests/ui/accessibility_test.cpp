// The window as a screen reader and a keyboard reach it: every control's accessible name,
// nothing hidden reachable in any state the poll puts the window in, the Tab order of the main
// screen, Space on buttons and check boxes, check boxes that do the same however they are
// toggled, the logo and links opened from the keyboard, and the arrow keys and Enter on the
// search list.
#include <QAccessible>
#include <QTest>
#include <functional>
#include <map>
#include <set>

#include "label_named_controls.h"
#include "web_addresses.h"
#include "window_fixture.h"

namespace halvenmark {
namespace {

// Which controls a state shows: the groups the poll switches, and the two screens.
enum class group { main_screen, ultrasonic, lidar, tank, search_screen, nickname_panel };

// One control as the tests see it: its UI wrapper, the widget inside, and the group whose presence
// in a state decides whether it must be shown.
struct control {
    const char* id;
    QWidget* wrapper;
    QWidget* inner;  // what assistive technology and the keyboard reach
    // Looked up in a state_case's shown set: in the set the control must be reachable and named,
    // outside it hidden.
    group shown_with;
};

// Works for any wrapper type with a widget member, so every kind of control fits one vector; inner
// is always wrapper->widget.
template <class Kit>
control c(const char* id, Kit* wrapper, group shown_with) {
    return {id, wrapper, wrapper->widget, shown_with};
}

// Every control of both screens with the group that shows it.
std::vector<control> every_control(main_window& w) {
    using enum group;
    // Order carries no meaning, because the state test looks each entry up by its inner widget.
    return {
        c("select_new_sensor_button", w.select_new_sensor_button, main_screen),
        c("fill_value_label", w.fill_value_label, tank),
        c("fill_value", w.fill_value, tank),
        c("liters_display_label", w.liters_display_label, tank),
        c("liters_display", w.liters_display, tank),
        c("teach_display_label", w.teach_display_label, ultrasonic),
        c("teach_display", w.teach_display, ultrasonic),
        c("Velmoran_logo", w.Velmoran_logo, main_screen),
        c("raw_range_display_label", w.raw_range_display_label, main_screen),
        c("raw_range_display", w.raw_range_display, main_screen),
        c("brightness_display_label", w.brightness_display_label, lidar),
        c("brightness_display", w.brightness_display, lidar),
        c("basic_mode_checkbox", w.basic_mode_checkbox, main_screen),
        c("range_graph_display", w.range_graph_display, main_screen),
        c("range_indicator", w.range_indicator, tank),
        c("history_label", w.history_label, main_screen),
        c("clear_history_button", w.clear_history_button, main_screen),
        c("save_history_button", w.save_history_button, main_screen),
        c("save_envelope_button", w.save_envelope_button, ultrasonic),
        c("training_label", w.training_label, ultrasonic),
        c("teach_button", w.teach_button, ultrasonic),
        c("reset_training_button", w.reset_training_button, ultrasonic),
        c("configure_max_range_button", w.configure_max_range_button, ultrasonic),
        c("temp_compensation_label", w.temp_compensation_label, ultrasonic),
        c("enable_temp_compensation_button", w.enable_temp_compensation_button, ultrasonic),
        c("disable_temp_compensation_button", w.disable_temp_compensation_button, ultrasonic),
        c("command_display_label", w.command_display_label, main_screen),
        c("command_display", w.command_display, main_screen),
        c("graph_controls_label", w.graph_controls_label, ultrasonic),
        c("AE_checkbox", w.AE_checkbox, ultrasonic),
        c("range_history_checkbox", w.range_history_checkbox, ultrasonic),
        c("unit_selection_label", w.unit_selection_label, main_screen),
        c("in_button", w.in_button, main_screen),
        c("mm_button", w.mm_button, main_screen),
        c("cm_button", w.cm_button, main_screen),
        c("tank_mode_button", w.tank_mode_button, ultrasonic),
        c("volume_calc_label", w.volume_calc_label, tank),
        c("tank_height_label", w.tank_height_label, tank),
        c("tank_height_entry", w.tank_height_entry, tank),
        c("tank_width_label", w.tank_width_label, tank),
        c("tank_width_entry", w.tank_width_entry, tank),
        c("tank_length_label", w.tank_length_label, tank),
        c("tank_length_entry", w.tank_length_entry, tank),
        c("cyclinder_checkbox", w.cyclinder_checkbox, tank),
        c("rectangular_checkbox", w.rectangular_checkbox, tank),
        c("range_offset_entry_label", w.range_offset_entry_label, tank),
        c("range_offset_entry", w.range_offset_entry, tank),
        c("tank_volume_label", w.tank_volume_label, tank),
        c("tank_volume_entry", w.tank_volume_entry, tank),
        c("baud_rate_entry_label", w.baud_rate_entry_label, main_screen),
        c("baud_rate_entry", w.baud_rate_entry, main_screen),
        c("set_baud_rate_button", w.set_baud_rate_button, main_screen),
        c("lidar_baud_rate_entry_label", w.lidar_baud_rate_entry_label, lidar),
        c("lidar_baud_rate_entry", w.lidar_baud_rate_entry, lidar),
        c("set_lidar_baud_rate_button", w.set_lidar_baud_rate_button, lidar),
        c("start_wiper_button", w.start_wiper_button, lidar),
        c("factory_reset_button", w.factory_reset_button, lidar),
        c("lidar_frame_rate_entry_label", w.lidar_frame_rate_entry_label, lidar),
        c("lidar_frame_rate_entry", w.lidar_frame_rate_entry, lidar),
        c("set_lidar_frame_rate_button", w.set_lidar_frame_rate_button, lidar),
        c("trigger_detection_button", w.trigger_detection_button, lidar),
        c("I2C_mode_button", w.I2C_mode_button, lidar),
        c("wiper_cycle_entry_label", w.wiper_cycle_entry_label, lidar),
        c("wiper_cycle_entry", w.wiper_cycle_entry, lidar),
        c("wiper_cycle_entry_button", w.wiper_cycle_entry_button, lidar),
        c("wiper_trips_entry_label", w.wiper_trips_entry_label, lidar),
        c("wiper_trips_entry", w.wiper_trips_entry, lidar),
        c("wiper_trips_entry_button", w.wiper_trips_entry_button, lidar),
        c("greyed_out_elements_warning", w.greyed_out_elements_warning, ultrasonic),
        c("AE_speed_warning", w.AE_speed_warning, main_screen),
        c("AE_speed_warning2", w.AE_speed_warning2, main_screen),
        c("velmoran_website", w.velmoran_website, main_screen),
        c("ftdi_drivers", w.ftdi_drivers, main_screen),
        c("sensor_search_label", w.sensor_search_label, search_screen),
        c("sensor_search_header", w.sensor_search_header, search_screen),
        c("search_results", w.search_results, search_screen),
        c("sensor_select_button", w.sensor_select_button, search_screen),
        c("sensor_nickname_label", w.sensor_nickname_label, nickname_panel),
        c("sensor_nickname_entry", w.sensor_nickname_entry, nickname_panel),
        c("assign_name_button", w.assign_name_button, nickname_panel),
    };
}

// What a control without text of its own is called: the text of its label.

// The name a control should carry: its label's text, else the text it shows.
QString expected_name(main_window& w, QWidget* inner) {
    // A label-supplied name wins over the control's own text, so the logo is expected under its
    // label name whatever it displays.
    const auto from_label = label_named_controls(w);
    if (auto found = from_label.find(inner); found != from_label.end()) return found->second;
    if (auto* b = qobject_cast<QAbstractButton*>(inner)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(inner)) return l->text();
    // A placeholder that no real name should equal, so a shown control with neither a label entry
    // nor text of its own fails the name check.
    return "(no name expected)";
}

// One interface met while walking child() from the window.
struct reached {
    QObject* object;
    QString name;
    QAccessible::Role role;
    bool invisible;
};

// Pre-order and depth first: a parent is recorded before its children, so the window itself is
// always met.front().
void walk(QAccessibleInterface* iface, std::vector<reached>& met) {
    // An ASSERT in a void helper only returns from this call; the test is marked failed and the
    // rest of this subtree is skipped.
    ASSERT_NE(iface, nullptr);
    met.push_back(
        {iface->object(), iface->text(QAccessible::Name), iface->role(), iface->state().invisible != 0});
    for (int i = 0; i < iface->childCount(); ++i) walk(iface->child(i), met);
}

// Two records give the search list two rows; the list-item test expects exactly two.
const std::vector<device_record> two_sensors = {
    {0, "QL8801 Quillaro ultrasonic", "AB12CD34", "Tank north"},
    {1, "KD0214 Glimmeron lidar", "EF56GH78", " "},
};

// The states the window is put in, each the way the program gets there.
enum class situation { no_sensor, ultrasonic, lidar, tank, tank_after_lidar, search };

class access_test : public window_test {
protected:
    // Focus changes and key clicks need a shown, active window.
    void SetUp() override {
        window->show();
        QApplication::setActiveWindow(window.get());
    }

    // Each case reaches its state through the messages and calls the program uses, not by showing
    // or hiding widgets directly.
    void enter(situation s) {
        switch (s) {
            case situation::no_sensor:
                poll();
                break;
            case situation::ultrasonic:
                // An ultrasonic sensor is entered as a title bar naming it, followed by not_lidar.
                deliver(data_message("set_title_bar", std::string("Velmoran Halvenmark V1.2.1 - QL8801")));
                deliver(queue_message("not_lidar"));
                break;
            case situation::lidar:
                deliver(queue_message("lidar_flag"));
                break;
            case situation::tank:
                window->tank_mode();
                poll();
                break;
            // Lidar first, then tank mode. The instantiation below expects the same groups as
            // plain tank, so tank mode must bring the ultrasonic group back and hide the lidar
            // one.
            case situation::tank_after_lidar:
                deliver(queue_message("lidar_flag"));
                window->tank_mode();
                poll();
                break;
            case situation::search:
                deliver(data_message("prompt_for_sensor_selection", two_sensors));
                // Row 0 is selected in code, as a user's first click would select it.
                window->search_results->widget->setCurrentRow(0);
                poll();  // the first selection reveals the nickname panel
                break;
        }
    }

    std::vector<reached> walk_window() {
        std::vector<reached> met;
        walk(QAccessible::queryAccessibleInterface(window.get()), met);
        return met;
    }

    // The widgets Tab visits, starting from the window, until it comes round again.
    std::vector<QWidget*> tab_cycle() {
        // Starting from the window, the first Tab lands on the first control in the chain, and
        // that control marks where the cycle closes.
        window->setFocus();
        QTest::keyClick(window.get(), Qt::Key_Tab);
        QWidget* first = window->focusWidget();
        std::vector<QWidget*> cycle;
        // A null focus widget or the 200 cap ends a chain that never returns to its start. For
        // example, a chain A, B, C, A yields {A, B, C}.
        for (QWidget* at = first; at && cycle.size() < 200;) {
            cycle.push_back(at);
            // Each Tab is sent to the widget that has focus, as a real keypress would be.
            QTest::keyClick(at, Qt::Key_Tab);
            at = window->focusWidget();
            if (at == first) break;
        }
        return cycle;
    }

    void press_space(QWidget* control) {
        // Focus is given for the Tab reason, as a keyboard user would give it, before Space
        // reaches the control.
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_Space);
    }
};

// One window state: the situation that produces it and the groups whose controls must be shown
// there.
struct state_case {
    const char* name;
    situation enter;
    std::set<group> shown;
};

// Lets gtest print a parameter by its name in failure output.
void PrintTo(const state_case& s, std::ostream* out) { *out << s.name; }

class access_state_test : public access_test, public ::testing::WithParamInterface<state_case> {};

// Every control shown in the state is reached under its name; every hidden one is either
// absent from the walk or marked invisible, and Tab never lands on it.
TEST_P(access_state_test, shown_controls_carry_their_names_and_hidden_ones_are_out_of_reach) {
    enter(GetParam().enter);
    std::map<QObject*, reached> by_object;
    // Keyed by the object behind each interface; emplace keeps the first interface met for an
    // object.
    for (const reached& r : walk_window()) by_object.emplace(r.object, r);
    const std::vector<QWidget*> cycle = tab_cycle();
    const std::set<QWidget*> tabbed(cycle.begin(), cycle.end());

    for (const control& ctl : every_control(*window)) {
        SCOPED_TRACE(ctl.id);
        const auto found = by_object.find(ctl.inner);
        // A shown group means the control must be on the accessibility tree, must not be marked
        // invisible, and must carry the name expected_name gives.
        if (GetParam().shown.contains(ctl.shown_with)) {
            ASSERT_NE(found, by_object.end()) << "not reachable";
            EXPECT_FALSE(found->second.invisible);
            EXPECT_EQ(found->second.name, expected_name(*window, ctl.inner));
        } else {
            // A hidden control may be left off the tree or stay on it marked invisible; either way
            // a screen reader skips it.
            if (found != by_object.end()) {
                EXPECT_TRUE(found->second.invisible) << "hidden but reachable";
            }
            EXPECT_FALSE(tabbed.contains(ctl.inner)) << "hidden but reached by Tab";
        }
    }
    // Checks from the other side: every widget Tab reaches must be visible, including widgets that
    // are not listed in every_control.
    for (QWidget* focused : cycle) EXPECT_TRUE(focused->isVisible()) << focused->metaObject()->className();
}

// The wrappers and frames only lay out: nothing unnamed stands out to a screen reader except
// fillers (the wrappers, the window's frames, the inner parts of scrolling controls) and the
// scroll bars of scrolling controls.
TEST_P(access_state_test, only_layout_fillers_and_scroll_bars_go_unnamed) {
    enter(GetParam().enter);
    const std::vector<reached> met = walk_window();
    // met.front() is the window because walk records parents first, and its accessible name must
    // be the window title.
    EXPECT_EQ(met.front().role, QAccessible::Window);
    EXPECT_EQ(met.front().name, window->windowTitle());
    for (const reached& r : met) {
        // Only unnamed interfaces are checked, and each must have the Client role or the ScrollBar
        // role.
        if (!r.name.isEmpty()) continue;
        // An interface may have no object, so its class is printed as (none).
        const char* cls = r.object ? r.object->metaObject()->className() : "(none)";
        EXPECT_TRUE(r.role == QAccessible::Client || r.role == QAccessible::ScrollBar)
            << cls << " role " << r.role;
    }
}

// The expected groups per state: with no sensor the ultrasonic controls show, tank adds its own
// group to those, and search shows no main_screen control at all.
INSTANTIATE_TEST_SUITE_P(
    states, access_state_test,
    ::testing::Values(
        state_case{"no_sensor", situation::no_sensor, {group::main_screen, group::ultrasonic}},
        state_case{"ultrasonic", situation::ultrasonic, {group::main_screen, group::ultrasonic}},
        state_case{"lidar", situation::lidar, {group::main_screen, group::lidar}},
        state_case{"tank", situation::tank, {group::main_screen, group::ultrasonic, group::tank}},
        state_case{"tank_after_lidar",
                   situation::tank_after_lidar,
                   {group::main_screen, group::ultrasonic, group::tank}},
        state_case{"search", situation::search, {group::search_screen, group::nickname_panel}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(access_test, each_search_row_is_a_list_item_named_by_its_text) {
    enter(situation::search);
    std::vector<QString> items;
    // Rows are found by role alone, so a count of two also shows that no other list item is on the
    // tree.
    for (const reached& r : walk_window())
        if (r.role == QAccessible::ListItem) items.push_back(r.name);
    ASSERT_EQ(items.size(), 2u);
    // Each row's name must equal the string at its position in data, in order.
    EXPECT_EQ(items[0].toStdString(), window->search_results->data[0]);
    EXPECT_EQ(items[1].toStdString(), window->search_results->data[1]);
}

TEST_F(access_test,
       tab_reads_the_top_bar_left_to_right_then_the_chart_then_the_central_pane_column_by_column) {
    // Taken in the ultrasonic state, where, per the instantiation above, the lidar and tank groups
    // are hidden.
    enter(situation::ultrasonic);
    main_window& w = *window;
    // Any focusable widget left off this list, a label included, fails the comparison, and so does
    // any change of order.
    const std::vector<QWidget*> expected = {
        w.Velmoran_logo->widget,
        w.basic_mode_checkbox->widget,
        w.select_new_sensor_button->widget,
        w.raw_range_display->widget,
        w.teach_display->widget,
        // the chart, which takes its tools' keys
        w.range_graph_display->widget,
        // column 0, then 1, 2, 3 and 4 of the central pane
        w.clear_history_button->widget,
        w.save_envelope_button->widget,
        w.teach_button->widget,
        w.configure_max_range_button->widget,
        w.command_display->widget,
        w.save_history_button->widget,
        w.reset_training_button->widget,
        w.AE_checkbox->widget,
        w.baud_rate_entry->widget,
        w.enable_temp_compensation_button->widget,
        w.velmoran_website->widget,
        w.range_history_checkbox->widget,
        w.set_baud_rate_button->widget,
        w.disable_temp_compensation_button->widget,
        w.in_button->widget,
        w.mm_button->widget,
        w.cm_button->widget,
        w.tank_mode_button->widget,
        w.ftdi_drivers->widget,
    };
    EXPECT_EQ(tab_cycle(), expected);
}

TEST_F(access_test, every_button_and_check_box_takes_tab_and_click_focus) {
    // findChildren also returns hidden buttons, so this covers every state at once; check boxes
    // are QAbstractButtons and are checked too.
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        EXPECT_EQ(b->focusPolicy(), Qt::StrongFocus) << b->text().toStdString();
}

TEST_F(access_test, space_presses_a_button_and_ticks_a_check_box) {
    poll();
    press_space(window->clear_history_button->widget);
    // Each check expects only the commands posted since the previous one.
    EXPECT_EQ(posted_cmds(), std::vector<std::string>{"clear_history"});

    press_space(window->AE_checkbox->widget);
    poll();
    EXPECT_TRUE(window->AE_checkbox->get_value());
    // Ticking AE posts two commands, with enable_debug before enable_ae.
    EXPECT_EQ(posted_cmds(), (std::vector<std::string>{"enable_debug", "enable_ae"}));

    press_space(window->basic_mode_checkbox->widget);
    EXPECT_FALSE(window->central_pane_frame->isVisible()) << "the box's command runs as for a click";
}

// A check box operated by mouse, by keyboard or by assistive technology (whose Toggle action
// flips the box without a click) does the same: box and window never disagree.
struct way_to_operate {
    const char* name;
    // A plain function pointer, which the captureless lambdas below convert to.
    void (*operate)(QCheckBox*);
};

void PrintTo(const way_to_operate& way, std::ostream* out) { *out << way.name; }

const way_to_operate ways_to_operate[] = {
    {"click", [](QCheckBox* box) { box->click(); }},
    {"space",
     [](QCheckBox* box) {
         box->setFocus(Qt::TabFocusReason);
         QTest::keyClick(box, Qt::Key_Space);
     }},
    {"accessible_toggle",
     [](QCheckBox* box) {
         // Reaches the box only through its accessible interface, as a screen reader would.
         QAccessible::queryAccessibleInterface(box)->actionInterface()->doAction(
             QAccessibleActionInterface::toggleAction());
     }},
};

class operated_checkbox_test : public access_test, public ::testing::WithParamInterface<way_to_operate> {
protected:
    // Hands the inner QCheckBox to the way under test; the wrapper's get_value is then read to see
    // that box and window agree.
    void operate(UIElements::checkbox* box) { GetParam().operate(box->widget); }
};

TEST_P(operated_checkbox_test, basic_mode_shrinks_the_window_to_the_top_bar_and_graph) {
    poll();
    // The cases run in order on one box: the first operation ticks it from its unticked start, the
    // second unticks it, and the window must measure 890 by 485 and then 1250 by 950.
    const struct {
        bool ticked;
        QSize size;
    } cases[] = {{true, {890, 485}}, {false, {1250, 950}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticked);
        operate(window->basic_mode_checkbox);
        EXPECT_EQ(window->basic_mode_checkbox->get_value(), c.ticked);
        EXPECT_EQ(window->size(), c.size);
        EXPECT_EQ(window->central_pane_frame->isVisible(), !c.ticked);
        // The top bar and graph stay shown in both modes; only the central pane goes.
        EXPECT_TRUE(window->top_bar_frame->isVisible());
        EXPECT_TRUE(window->graph_frame->isVisible());
    }
}

TEST_P(operated_checkbox_test, the_graph_mode_pair_follows_its_rules) {
    poll();
    // Ticking AE leaves range history unticked; ticking range history then unticks AE and posts
    // disable_ae before disable_debug, so at most one box of the pair is ticked.
    operate(window->AE_checkbox);
    poll();
    EXPECT_TRUE(window->AE_checkbox->get_value());
    EXPECT_FALSE(window->range_history_checkbox->get_value());
    EXPECT_EQ(posted_cmds(), (std::vector<std::string>{"enable_debug", "enable_ae"}));
    operate(window->range_history_checkbox);
    poll();
    EXPECT_FALSE(window->AE_checkbox->get_value());
    EXPECT_TRUE(window->range_history_checkbox->get_value());
    EXPECT_EQ(posted_cmds(), (std::vector<std::string>{"disable_ae", "disable_debug"}));
}

TEST_P(operated_checkbox_test, the_tank_shape_pair_follows_its_rules) {
    // The tank state is entered first, so the shape boxes are shown.
    enter(situation::tank);
    // Rectangular is operated twice. Ticked, it unticks cylinder and enables length. Unticked
    // again, cylinder comes back ticked and length is disabled, so one shape is always chosen.
    operate(window->rectangular_checkbox);
    poll();
    EXPECT_FALSE(window->cyclinder_checkbox->get_value());
    EXPECT_TRUE(window->tank_length_entry->widget->isEnabled());
    operate(window->rectangular_checkbox);
    poll();
    EXPECT_TRUE(window->cyclinder_checkbox->get_value());
    EXPECT_FALSE(window->tank_length_entry->widget->isEnabled());
}

// Each test above runs once for each way: click, space and accessible_toggle.
INSTANTIATE_TEST_SUITE_P(ways, operated_checkbox_test, ::testing::ValuesIn(ways_to_operate),
                         [](const auto& info) { return std::string(info.param.name); });

// The logo and the two link labels open their addresses from the keyboard and by assistive
// technology's Press, as a click does.
TEST_F(access_test, logo_and_links_open_their_addresses_with_enter_space_and_press) {
    std::vector<std::string> opened;
    // Replaces the window's opener with a recorder, so no browser starts and every opening is
    // counted.
    window->open_web_address = [&](const std::string& address) { opened.push_back(address); };
    poll();
    // An empty name means the link must be named as expected_name gives, from its own text; the
    // logo's name is stated outright.
    const struct {
        QWidget* control;
        const char* name;
        std::string address;
    } links[] = {
        {window->Velmoran_logo->widget, "Manufacturer Website", maker_web_address},
        {window->velmoran_website->widget, "", maker_web_address},
        {window->ftdi_drivers->widget, "", driver_download_address},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.address);
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(link.control);
        ASSERT_NE(access, nullptr);
        EXPECT_EQ(access->role(), QAccessible::Link);
        EXPECT_EQ(access->text(QAccessible::Name),
                  *link.name ? QString(link.name) : expected_name(*window, link.control));
        // Cleared for each link, so each link's three openings are counted on their own.
        opened.clear();
        link.control->setFocus(Qt::TabFocusReason);
        // Return, Space and the accessible Press must each open the address once, so three copies
        // are expected.
        QTest::keyClick(link.control, Qt::Key_Return);
        QTest::keyClick(link.control, Qt::Key_Space);
        ASSERT_NE(access->actionInterface(), nullptr);
        access->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(opened, std::vector<std::string>(3, link.address));
    }
}

TEST_F(access_test, arrows_move_the_search_selection_and_enter_selects_like_the_select_button) {
    deliver(data_message("prompt_for_sensor_selection", two_sensors));
    QListWidget* list = window->search_results->widget;
    list->setFocus(Qt::TabFocusReason);
    // Down must land on row 1, so row 0 is expected to be current once the list is delivered.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(window->search_results->get_value(), window->search_results->data[1]);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(window->search_results->get_value(), window->search_results->data[0]);
    // Moving the selection keeps exactly one row selected.
    EXPECT_EQ(window->search_results->get_quantity_selected(), 1);
    // Discards what moving the selection posted, so only Return's post is checked.
    take_posted();

    QTest::keyClick(list, Qt::Key_Return);
    const std::vector<queue_message> posted = take_posted();
    ASSERT_EQ(posted.size(), 1u);
    // Return posts the same result the select button does, carrying the selected row's text, and
    // leaves the search screen for the main one.
    EXPECT_EQ(posted[0].cmd, "sensor_selection_result");
    EXPECT_EQ(posted[0].text("data"), window->search_results->data[0]);
    EXPECT_FALSE(window->search.is_search_frame_visible);
    EXPECT_TRUE(window->main_ui_Frame->isVisible());
}

TEST_F(access_test, enter_on_an_empty_list_does_nothing) {
    // An empty record list leaves the list with no rows.
    deliver(data_message("prompt_for_sensor_selection", std::vector<device_record>{}));
    QListWidget* list = window->search_results->widget;
    list->setFocus(Qt::TabFocusReason);
    // Key_Enter is the keypad key, where the test above used Return; on an empty list it must post
    // nothing and leave the search screen up.
    QTest::keyClick(list, Qt::Key_Enter);
    EXPECT_TRUE(take_posted().empty());
    EXPECT_TRUE(window->search.is_search_frame_visible);
}

}  // namespace
}  // namespace halvenmark
