// The tank controls of the central pane: the shape, the dimensions and the volume.
#include "main_window.h"
#include "window_layout.h"

namespace halvenmark {

using namespace UIElements;

namespace {

// The caption above a tank entry: normal weight, "padx 5 on the left", text to the left.
// Captions sit in column 5 and their entries beside them in column 6, one row per dimension.
label* tank_caption(QWidget* pane, const char* text, int row, int fontsize, int height) {
    // Every caption shares the width, weight and left padding, so the captions in column 5 line
    // up. Only the text, row, font size and height vary from call to call.
    return new label(pane, {.text = text,
                            .width = 15,
                            .height = height,
                            .row = row,
                            .column = 5,
                            .fontsize = fontsize,
                            .weight = "normal",
                            .sticky = "W",
                            .padx = {5, 0},
                            .anchor = "w"});
}

// Each entry goes in column 6 on its caption's row and starts with the given text. The start
// values matter because update_tank_volume and update_offset read these entries as numbers.
text_entry* tank_entry(QWidget* pane, int row, const char* initial) {
    auto* entry = new text_entry(pane, {.width = 10, .row = row, .column = 6, .sticky = "W", .padx = {5, 0}});
    entry->set(initial);
    return entry;
}

}  // namespace

void main_window::build_tank_controls() {
    QWidget* pane = central_pane_frame;
    // The heading spans columns 5 and 6 in row 0, above the two shape checkboxes in row 1.
    volume_calc_label = new label(pane, {.text = "Volume Calculations",
                                         .width = 20,
                                         .row = 0,
                                         .column = 5,
                                         .columnspan = 2,
                                         .sticky = "W",
                                         .padx = 0,
                                         .anchor = "w"});
    tank_height_label = tank_caption(pane, "Sensor Height (mm)", 2, 12, 1);
    // The start values 3000 and 2700 give update_offset an offset of 3000 - 2700 = 300 mm, and the
    // same 300 is posted to the director as max_fill.
    tank_height_entry = tank_entry(pane, 2, "3000");
    tank_width_label = tank_caption(pane, "Tank Width (mm)", 3, 12, 1);
    tank_width_entry = tank_entry(pane, 3, "500");
    tank_length_label = tank_caption(pane, "Tank Length (mm)", 4, 11, 2);
    // The length keeps a number even while disabled. The periodic tank_parameters_update reads it
    // whatever the shape, and stops without posting if it does not read.
    tank_length_entry = tank_entry(pane, 4, "500");
    // Starts disabled to match the cylindrical start state set below. For the volume itself,
    // update_tank_volume reads the length only when Rectangular is checked and passes 0 otherwise.
    tank_length_entry->disable();
    cyclinder_checkbox = new checkbox(pane, {.text = "Cyclindrical",
                                             .width = 12,
                                             .row = 1,
                                             .column = 5,
                                             .sticky = "W",
                                             .fontsize = 11,
                                             .anchor = "center",
                                             .padx = 0});
    // update_tank_volume picks the shape from the Rectangular checkbox only. This one starts
    // checked as the cylindrical default.
    cyclinder_checkbox->set_state(true);
    rectangular_checkbox = new checkbox(pane, {.text = "Rectangular",
                                               .width = 12,
                                               .row = 1,
                                               .column = 6,
                                               .sticky = "W",
                                               .fontsize = 11,
                                               .anchor = "center",
                                               .padx = 0});
    range_offset_entry_label = tank_caption(pane, "Max Fill Height (mm)", 5, 11, 1);
    range_offset_entry = tank_entry(pane, 5, "2700");
    tank_volume_label = tank_caption(pane, "Tank Volume (L)", 6, 11, 1);
    // Read-only and empty until update_tank_volume writes the computed volume, rounded to two
    // decimals.
    tank_volume_entry = tank_entry(pane, 6, "");
    tank_volume_entry->set_readonly();

    window_layout::name_for_access(tank_height_entry->widget, "Sensor Height (mm)");
    window_layout::name_for_access(tank_width_entry->widget, "Tank Width (mm)");
    window_layout::name_for_access(tank_length_entry->widget, "Tank Length (mm)");
    window_layout::name_for_access(range_offset_entry->widget, "Max Fill Height (mm)");
    window_layout::name_for_access(tank_volume_entry->widget, "Tank Volume (L)");
    // The controls are appended to tank_group, which build_top_bar also extends with the fill
    // read-outs. Appending at the end keeps both sets, whichever builder runs first.
    tank_group.insert(
        tank_group.end(),
        {volume_calc_label, tank_height_label, tank_height_entry, tank_width_label, tank_width_entry,
         tank_length_label, tank_length_entry, range_offset_entry_label, range_offset_entry,
         tank_volume_label, tank_volume_entry, cyclinder_checkbox, rectangular_checkbox});
}

}  // namespace halvenmark
