/*
 * Checks that the main window is built as a table describes: for each control, its parent frame,
 * its cell and spans in that frame's QGridLayout, and the text it shows. Further tests check the
 * window's size and stretch weights, the controls' starting values and accessible names, the
 * clicks on the logo and links, and the switch between the main and search screens. Every test
 * reads the window held by the window_test fixture. expect_placed does the per-control checks and
 * uses shown_text to read text from whichever wrapper type a control is.
 */
#include <QGridLayout>
#include <string>

#include "label_named_controls.h"
#include "web_addresses.h"
#include "window_fixture.h"

namespace halvenmark {
namespace {

using namespace UIElements;

// What a control shows: a label's, button's or check box's text, an entry's contents.
std::string shown_text(QWidget* control) {
    // Tries each wrapper type in turn with dynamic_cast, and the first match gives the text.
    // Labels and entries already return std::string, while buttons and check boxes convert their
    // Qt widget's QString. Any other control, such as the logo image, the graphs or the result
    // list, reads as an empty string, which is why the table expects "" for them.
    if (auto* l = dynamic_cast<label*>(control)) return l->text();
    if (auto* b = dynamic_cast<button*>(control)) return b->widget->text().toStdString();
    if (auto* c = dynamic_cast<checkbox*>(control)) return c->widget->text().toStdString();
    if (auto* e = dynamic_cast<text_entry*>(control)) return e->get();
    return "";
}

// One row of the layout table. The cell is given column first, unlike QGridLayout's row-first
// order. The spans default to 1, so a third number after the text sets columnspan and a fourth
// sets rowspan: history_label's 0, 0, 2 means column 0, row 0, two columns wide.
struct expected_control {
    const char* name;
    QWidget* control;
    QWidget* frame;
    std::string text;
    int column, row, columnspan = 1, rowspan = 1;
};

void expect_placed(const expected_control& c) {
    // Tags every failure below with the row's name, since the loop in the test body would
    // otherwise not say which control failed.
    SCOPED_TRACE(c.name);
    // ASSERT rather than EXPECT, because a null control would be dereferenced by parentWidget. In
    // a void helper, ASSERT returns only from this call, so the loop still checks the remaining
    // rows.
    ASSERT_NE(c.control, nullptr);
    // The direct parent must be the frame itself; being nested deeper inside it does not pass.
    EXPECT_EQ(c.control->parentWidget(), c.frame);
    // qobject_cast yields null when the frame has no layout or a layout that is not a grid, and
    // the assert stops before indexOf is called on it.
    auto* grid = qobject_cast<QGridLayout*>(c.frame->layout());
    ASSERT_NE(grid, nullptr);
    // indexOf gives -1 when the control is not an item of this grid even though it is a child of
    // the frame. The assert stops there, before getItemPosition would be asked about an index that
    // does not exist.
    const int index = grid->indexOf(c.control);
    ASSERT_GE(index, 0);
    int row, column, rowspan, columnspan;
    // getItemPosition writes row before column; the comparisons below match each value to the
    // table's column-first fields.
    grid->getItemPosition(index, &row, &column, &rowspan, &columnspan);
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(columnspan, c.columnspan);
    EXPECT_EQ(rowspan, c.rowspan);
    EXPECT_EQ(shown_text(c.control), c.text);
}

// Walks the whole table, and each row is checked independently, so one misplaced control reports
// its own name without hiding failures in later rows.
TEST_F(window_test, every_control_has_its_text_and_cell) {
    main_window& w = *window;
    QWidget* top = w.top_bar_frame;
    QWidget* graph = w.graph_frame;
    QWidget* pane = w.central_pane_frame;
    QWidget* search = w.sensor_search_frame;
    QWidget* panel = w.sensor_settings_frame;
    // The search list's column header is a 6-character ID column, then Description padded to 63,
    // Serial # padded to 18 and Nickname padded to 25. The size check after the loop pins the
    // 112-character total, so a change to any padding is noticed.
    const std::string header = std::string("ID    ") + "Description" + std::string(52, ' ') + "Serial #" +
                               std::string(10, ' ') + "Nickname" + std::string(17, ' ');
    // The last four rows check the frames themselves, three inside main_ui_Frame and the settings
    // panel inside the search frame at column 0, row 25. Some rows give the same cell in the same
    // frame, such as two controls at column 3, row 0 of the top bar. Each row is compared only
    // with that control's own grid position, so both pass when the grid puts them there.
    const expected_control controls[] = {
        {"select_new_sensor_button", w.select_new_sensor_button, top, "Search for Devices", 1, 1},
        {"fill_value_label", w.fill_value_label, top, "Calculated Fill %", 4, 0},
        {"fill_value", w.fill_value, top, "Loading", 4, 1},
        {"liters_display_label", w.liters_display_label, top, "Fill Volume", 3, 0},
        {"liters_display", w.liters_display, top, "Loading", 3, 1},
        {"teach_display_label", w.teach_display_label, top, "Teach Confidence", 5, 0},
        {"teach_display", w.teach_display, top, "Loading", 5, 1},
        {"Velmoran_logo", w.Velmoran_logo, top, "", 0, 0, 1, 2},
        {"raw_range_display_label", w.raw_range_display_label, top, "Range", 2, 0},
        {"raw_range_display", w.raw_range_display, top, "Loading", 2, 1},
        {"brightness_display_label", w.brightness_display_label, top, "Brightness", 3, 0},
        {"brightness_display", w.brightness_display, top, "Loading", 3, 1},
        {"basic_mode_checkbox", w.basic_mode_checkbox, top, "Basic Mode", 1, 0},
        {"range_graph_display", w.range_graph_display, graph, "", 0, 0, 1, 5},
        {"range_indicator", w.range_indicator, graph, "", 1, 0},
        {"history_label", w.history_label, pane, "History Controls", 0, 0, 2},
        {"clear_history_button", w.clear_history_button, pane, "Clear History", 0, 1},
        {"save_history_button", w.save_history_button, pane, "Save History", 1, 1},
        {"save_envelope_button", w.save_envelope_button, pane, "Save Analog Envelope", 0, 2, 2},
        {"training_label", w.training_label, pane, "Training Controls", 0, 3, 2},
        {"teach_button", w.teach_button, pane, "Teach", 0, 4},
        {"reset_training_button", w.reset_training_button, pane, "Reset", 1, 4},
        {"configure_max_range_button", w.configure_max_range_button, pane, "Configure Max Range", 0, 5, 2},
        {"temp_compensation_label", w.temp_compensation_label, pane, "Temperature Compensation", 2, 4, 2},
        {"enable_temp_compensation_button", w.enable_temp_compensation_button, pane, "Enable", 2, 5},
        {"disable_temp_compensation_button", w.disable_temp_compensation_button, pane, "Disable", 3, 5},
        {"command_display_label", w.command_display_label, pane, "Log", 0, 7, 2},
        {"command_display", w.command_display, pane, "", 0, 8, 2, 7},
        {"graph_controls_label", w.graph_controls_label, pane, "Graph Mode", 2, 0, 2},
        {"AE_checkbox", w.AE_checkbox, pane, "Analog Envelope", 2, 1},
        {"range_history_checkbox", w.range_history_checkbox, pane, "Range History", 3, 1},
        {"unit_selection_label", w.unit_selection_label, pane, "Unit Select", 4, 0},
        {"in_button", w.in_button, pane, "in", 4, 1},
        {"mm_button", w.mm_button, pane, "mm", 4, 2},
        {"cm_button", w.cm_button, pane, "cm", 4, 3},
        {"tank_mode_button", w.tank_mode_button, pane, "Tank Mode", 4, 5},
        {"volume_calc_label", w.volume_calc_label, pane, "Volume Calculations", 5, 0, 2},
        {"tank_height_label", w.tank_height_label, pane, "Sensor Height (mm)", 5, 2},
        {"tank_height_entry", w.tank_height_entry, pane, "3000", 6, 2},
        {"tank_width_label", w.tank_width_label, pane, "Tank Width (mm)", 5, 3},
        {"tank_width_entry", w.tank_width_entry, pane, "500", 6, 3},
        {"tank_length_label", w.tank_length_label, pane, "Tank Length (mm)", 5, 4},
        {"tank_length_entry", w.tank_length_entry, pane, "500", 6, 4},
        {"cyclinder_checkbox", w.cyclinder_checkbox, pane, "Cyclindrical", 5, 1},
        {"rectangular_checkbox", w.rectangular_checkbox, pane, "Rectangular", 6, 1},
        {"range_offset_entry_label", w.range_offset_entry_label, pane, "Max Fill Height (mm)", 5, 5},
        {"range_offset_entry", w.range_offset_entry, pane, "2700", 6, 5},
        {"tank_volume_label", w.tank_volume_label, pane, "Tank Volume (L)", 5, 6},
        {"tank_volume_entry", w.tank_volume_entry, pane, "", 6, 6},
        {"baud_rate_entry_label", w.baud_rate_entry_label, pane, "Halvenmark Baud Rate", 2, 2, 2},
        {"baud_rate_entry", w.baud_rate_entry, pane, "9600", 2, 3},
        {"set_baud_rate_button", w.set_baud_rate_button, pane, "Override", 3, 3},
        {"lidar_baud_rate_entry_label", w.lidar_baud_rate_entry_label, pane, "Lidar Baud Rate", 2, 4, 2},
        {"lidar_baud_rate_entry", w.lidar_baud_rate_entry, pane, "115200", 2, 5},
        {"set_lidar_baud_rate_button", w.set_lidar_baud_rate_button, pane, "Set Baud Rate", 3, 5},
        {"start_wiper_button", w.start_wiper_button, pane, "Wiper", 1, 6},
        {"factory_reset_button", w.factory_reset_button, pane, "Factory Reset", 4, 6},
        {"lidar_frame_rate_entry_label", w.lidar_frame_rate_entry_label, pane, "Lidar Frame Rate", 2, 0, 2},
        {"lidar_frame_rate_entry", w.lidar_frame_rate_entry, pane, "100", 2, 1},
        {"set_lidar_frame_rate_button", w.set_lidar_frame_rate_button, pane, "Lidar Frame Rate", 3, 1},
        {"trigger_detection_button", w.trigger_detection_button, pane, "Trigger", 4, 5},
        {"I2C_mode_button", w.I2C_mode_button, pane, "I2C Mode", 3, 6},
        {"wiper_cycle_entry_label", w.wiper_cycle_entry_label, pane, "Wiper Time", 0, 2, 2},
        {"wiper_cycle_entry", w.wiper_cycle_entry, pane, "100", 0, 3},
        {"wiper_cycle_entry_button", w.wiper_cycle_entry_button, pane, "Enter", 1, 3},
        {"wiper_trips_entry_label", w.wiper_trips_entry_label, pane, "Wiper Trips", 0, 4, 2},
        {"wiper_trips_entry", w.wiper_trips_entry, pane, "1", 0, 5},
        {"wiper_trips_entry_button", w.wiper_trips_entry_button, pane, "Enter", 1, 5},
        {"greyed_out_elements_warning", w.greyed_out_elements_warning, pane,
         "Grey button indicate features that are not supported by the sensor.", 2, 7, 6},
        {"AE_speed_warning", w.AE_speed_warning, pane,
         "Please note: Enabling the Analog Envelope Display will substantially reduce", 2, 8, 6},
        {"AE_speed_warning2", w.AE_speed_warning2, pane,
         "the read rate of the sensor due to the increased data transfer requirements.", 2, 9, 6},
        {"velmoran_website", w.velmoran_website, pane,
         std::string("Manufacturer Website: ") + maker_web_address, 2, 10, 2},
        {"ftdi_drivers", w.ftdi_drivers, pane, std::string("For Drivers: ") + driver_download_address, 4, 10,
         2},
        {"sensor_search_label", w.sensor_search_label, search, "Searching for Sensors...", 0, 0},
        {"sensor_search_header", w.sensor_search_header, search, header, 0, 1},
        {"search_results", w.search_results, search, "", 0, 2, 1, 10},
        {"sensor_select_button", w.sensor_select_button, search, "Select", 0, 20, 2},
        {"sensor_nickname_label", w.sensor_nickname_label, panel, "Sensor Nickname", 0, 24},
        {"sensor_nickname_entry", w.sensor_nickname_entry, panel, "", 0, 25},
        {"assign_name_button", w.assign_name_button, panel, "Assign Name", 1, 25, 2},
        {"top_bar_frame", w.top_bar_frame, w.main_ui_Frame, "", 0, 0},
        {"graph_frame", w.graph_frame, w.main_ui_Frame, "", 0, 1},
        {"central_pane_frame", w.central_pane_frame, w.main_ui_Frame, "", 0, 2},
        {"sensor_settings_frame", w.sensor_settings_frame, search, "", 0, 25},
    };
    // Range-for over the array, checking every row in table order.
    for (const auto& c : controls) expect_placed(c);
    // 6 + 63 + 18 + 25 = 112, counted as "ID" plus four spaces (6), "Description" 11 + 52 spaces,
    // "Serial #" 8 + 10, and "Nickname" 8 + 17.
    EXPECT_EQ(header.size(), 6u + 63 + 18 + 25);
}

// Checks the window-level settings: title, a size of 1250 by 950, a white window background, and
// the grid stretch factors. In the main frame only row 1, the graph, has stretch (2), so extra
// height goes to the graph while the top bar and the central pane keep their size hint. In the
// graph frame, column 0 takes all the spare width against column 1's 0.
TEST_F(window_test, window_and_grid_weights) {
    EXPECT_EQ(window->windowTitle(), "Velmoran Halvenmark");
    EXPECT_EQ(window->size(), QSize(1250, 950));
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(Qt::white));
    auto* main_grid = qobject_cast<QGridLayout*>(window->main_ui_Frame->layout());
    EXPECT_EQ(main_grid->columnStretch(0), 1);
    EXPECT_EQ(main_grid->rowStretch(0), 0);
    EXPECT_EQ(main_grid->rowStretch(1), 2);
    EXPECT_EQ(main_grid->rowStretch(2), 0);
    auto* graph_grid = qobject_cast<QGridLayout*>(window->graph_frame->layout());
    EXPECT_EQ(graph_grid->columnStretch(0), 10);
    EXPECT_EQ(graph_grid->columnStretch(1), 0);
    EXPECT_EQ(graph_grid->rowStretch(0), 1);
}

// Checks the values the controls hold straight after the window is built: the starting shape and
// graph-mode check boxes, the volume entry (read-only but enabled), the button and indicator
// colour strings, the logo's image size, and the hand cursor on the two clickable items.
TEST_F(window_test, initial_settings_of_the_controls) {
    main_window& w = *window;
    EXPECT_FALSE(w.tank_length_entry->widget->isEnabled());
    EXPECT_TRUE(w.tank_volume_entry->widget->isReadOnly());
    EXPECT_TRUE(w.tank_volume_entry->widget->isEnabled());
    EXPECT_TRUE(w.cyclinder_checkbox->get_value());
    EXPECT_FALSE(w.rectangular_checkbox->get_value());
    EXPECT_FALSE(w.AE_checkbox->get_value());
    EXPECT_TRUE(w.range_history_checkbox->get_value());
    EXPECT_FALSE(w.basic_mode_checkbox->get_value());
    EXPECT_EQ(w.set_baud_rate_button->color(), "#AA0000");
    EXPECT_EQ(w.I2C_mode_button->color(), "#AA0000");
    EXPECT_EQ(w.teach_button->color(), "#559656");
    EXPECT_EQ(w.range_graph_display->x_axis_text, "Number of Range Readings");
    EXPECT_EQ(w.range_indicator->color, "#559656");
    EXPECT_EQ(w.range_indicator->width, 155);
    EXPECT_EQ(w.Velmoran_logo->img.size(), QSize(250, 54));
    EXPECT_EQ(w.Velmoran_logo->widget->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(w.velmoran_website->widget->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(w.search_results->data.size(), 0u);
    // isVisibleTo asks whether the widget would be visible if the given ancestor were shown, so
    // these checks work without the window being shown.
    EXPECT_TRUE(w.main_ui_Frame->isVisibleTo(&w));
    EXPECT_FALSE(w.sensor_search_frame->isVisibleTo(&w));
    // Checked against the search frame rather than the window, so this tests the panel's own
    // hidden state, separate from its parent also being hidden.
    EXPECT_FALSE(w.sensor_settings_frame->isVisibleTo(w.sensor_search_frame));
}

TEST_F(window_test, controls_without_text_get_the_name_of_their_label) {
    main_window& w = *window;
    // label_named_controls supplies the expected accessible name for each control paired with a
    // label. Three more widgets are added or overridden by hand with the text they display, and
    // every entry in the map is then compared.
    auto expected = label_named_controls(w);
    expected[w.teach_button->widget] = "Teach";
    expected[w.AE_checkbox->widget] = "Analog Envelope";
    expected[w.history_label->widget] = "History Controls";
    for (const auto& [widget, name] : expected) EXPECT_EQ(widget->accessibleName(), name);
}

// open_web_address is replaced with a recorder, so a click only appends the address it would open.
// The window is shown first so that mapToGlobal maps onto real on-screen positions.
TEST_F(window_test, logo_and_links_open_their_addresses) {
    std::vector<std::string> opened;
    window->open_web_address = [&](const std::string& address) { opened.push_back(address); };
    window->show();
    // The static_cast gives every element of the braced list the same type, QWidget*, whatever the
    // types of the three wrappers' widget members.
    for (QWidget* clickable : {static_cast<QWidget*>(window->Velmoran_logo->widget),
                               static_cast<QWidget*>(window->velmoran_website->widget),
                               static_cast<QWidget*>(window->ftdi_drivers->widget)}) {
        // A left-button press and then a release at local point (2, 2). The release reports
        // NoButton as still held, as a real release does. sendEvent delivers synchronously, so
        // each handler has run before the next event.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), clickable->mapToGlobal(QPointF(2, 2)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), clickable->mapToGlobal(QPointF(2, 2)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(clickable, &press);
        QApplication::sendEvent(clickable, &release);
    }
    // Order matters: the logo and the website link both open the maker address, and the driver
    // link opens the download address, in the order they were clicked.
    EXPECT_EQ(opened,
              (std::vector<std::string>{maker_web_address, maker_web_address, driver_download_address}));
}

// The steps depend on one another. Going to the search screen hides the main one and sets the
// search-visible flag, then the settings panel opens inside the search screen. Returning to the
// main screen must hide both frames and clear both flags, including the panel's, which was never
// closed directly.
TEST_F(window_test, screens_take_turns) {
    window->switch_to_sensor_search_frame();
    EXPECT_FALSE(window->main_ui_Frame->isVisibleTo(window.get()));
    EXPECT_TRUE(window->sensor_search_frame->isVisibleTo(window.get()));
    EXPECT_TRUE(window->search.is_search_frame_visible);
    window->show_sensor_settings_frame();
    EXPECT_TRUE(window->sensor_settings_frame->isVisibleTo(window->sensor_search_frame));
    window->switch_to_main_frame();
    EXPECT_TRUE(window->main_ui_Frame->isVisibleTo(window.get()));
    EXPECT_FALSE(window->sensor_search_frame->isVisibleTo(window.get()));
    EXPECT_FALSE(window->sensor_settings_frame->isVisibleTo(window->sensor_search_frame));
    EXPECT_FALSE(window->search.is_search_frame_visible);
    EXPECT_FALSE(window->search.is_sensor_settings_frame_visible);
}

}  // namespace
}  // namespace halvenmark
