// The central pane: history, training and temperature controls, the log, graph mode, units
// and the serial line; the tank, lidar and link controls follow in their own files.
#include "main_window.h"
#include "window_layout.h"

namespace halvenmark {

using namespace UIElements;

// Builds every widget of the central pane on a grid inside central_pane_frame, so build_main_frame
// must have created that frame first. Columns 0 and 1 hold history, training and the log; columns
// 2 and 3 hold graph mode, the Halvenmark baud rate and temperature compensation; column 4 holds
// the units and tank mode. Each button's command is a lambda that captures this and runs the
// matching operator action when clicked. The tank, lidar and note builders are called partway
// through and place their own widgets on the same grid.
void main_window::build_central_pane() {
    QWidget* pane = central_pane_frame;
    // Row 0 header over columns 0 and 1; sticky "SEW" stretches it to the bottom and both sides of
    // its cell, so it sits directly above the buttons.
    history_label = new label(
        pane,
        {.text = "History Controls", .row = 0, .column = 0, .columnspan = 2, .sticky = "SEW", .padx = 0});
    // Clear History and Save History share row 1. Sticky "E" here and "W" on Save History push the
    // two together toward the line between columns 0 and 1. Clearing empties both histories and
    // the graph, restarts the range start time and posts clear_history.
    clear_history_button = new button(pane, {.text = "Clear History",
                                             .width = 10,
                                             .row = 1,
                                             .column = 0,
                                             .command = [this] { clear_history(); },
                                             .fontsize = 14,
                                             .sticky = "E",
                                             .padx = 0});
    // Save History sends the tank entries as typed, together with the range start time and the
    // current time.
    save_history_button = new button(pane, {.text = "Save History",
                                            .width = 10,
                                            .row = 1,
                                            .column = 1,
                                            .command = [this] { save_range_history(); },
                                            .fontsize = 14,
                                            .sticky = "W",
                                            .padx = 0});
    // Spans both history columns in row 2. It is one of the ultrasonic_group widgets, so it is
    // shown only when the poll shows that group.
    save_envelope_button = new button(pane, {.text = "Save Analog Envelope",
                                             .width = 21,
                                             .row = 2,
                                             .column = 0,
                                             .columnspan = 2,
                                             .command = [this] { save_analog_envelope(); },
                                             .fontsize = 14});
    // Row 3 header for training, placed under the history block in the same two columns.
    training_label = new label(
        pane, {.text = "Training Controls", .row = 3, .column = 0, .columnspan = 2, .sticky = "SEW"});
    // Teach and Reset pair up in row 4 with the same E/W sticky arrangement as the history
    // buttons. Each only posts its command; the sensor's answer comes back later as director
    // messages.
    teach_button = new button(pane, {.text = "Teach",
                                     .width = 10,
                                     .row = 4,
                                     .column = 0,
                                     .command = [this] { teach_sensor(); },
                                     .fontsize = 14,
                                     .sticky = "E",
                                     .padx = 0});
    reset_training_button = new button(pane, {.text = "Reset",
                                              .width = 10,
                                              .row = 4,
                                              .column = 1,
                                              .command = [this] { reset_sensor(); },
                                              .fontsize = 14,
                                              .sticky = "W",
                                              .padx = 0});
    // Opens an integer prompt through ctx_.ask. A cancelled or unreadable answer prints "Bad
    // Input!" and posts nothing.
    configure_max_range_button = new button(pane, {.text = "Configure Max Range",
                                                   .width = 21,
                                                   .row = 5,
                                                   .column = 0,
                                                   .columnspan = 2,
                                                   .command = [this] { configure_max_range(); },
                                                   .fontsize = 14});
    // Sits in row 4 of columns 2 and 3, level with Teach and Reset. Its "sw" anchor and sticky
    // keep the text at the bottom-left, next to the Enable and Disable buttons below it in row 5.
    temp_compensation_label = new label(pane, {.text = "Temperature Compensation",
                                               .width = 22,
                                               .row = 4,
                                               .column = 2,
                                               .columnspan = 2,
                                               .fontsize = 14,
                                               .sticky = "SW",
                                               .padx = 0,
                                               .anchor = "sw"});
    // Enable and Disable share row 5 with Configure Max Range. Each posts its command without
    // waiting for the director.
    enable_temp_compensation_button =
        new button(pane, {.text = "Enable",
                          .width = 15,
                          .row = 5,
                          .column = 2,
                          .command = [this] { enable_temperature_compensation(); },
                          .fontsize = 14,
                          .sticky = "W",
                          .padx = 0});
    disable_temp_compensation_button =
        new button(pane, {.text = "Disable",
                          .width = 15,
                          .row = 5,
                          .column = 3,
                          .command = [this] { disable_temperature_compensation(); },
                          .fontsize = 14,
                          .sticky = "W",
                          .padx = 0});
    // The Log header is at row 7, which leaves row 6 of columns 0 and 1 empty as a gap below
    // Configure Max Range.
    command_display_label = new label(pane, {.text = "Log",
                                             .width = 10,
                                             .row = 7,
                                             .column = 0,
                                             .columnspan = 2,
                                             .fontsize = 14,
                                             .weight = "bold",
                                             .sticky = "s",
                                             .padx = {20, 20},
                                             .anchor = "s",
                                             .pady = 0});
    // The log spans rows 8 through 14 (rowspan 7). run_entry_action clears it and writes its texts
    // here, so it must exist before any entry action can run.
    command_display = new serial_display(
        pane,
        {.width = 22, .height = 2, .row = 8, .column = 0, .columnspan = 2, .rowspan = 7, .sticky = "NW"});
    // Shares row 0 with History Controls; the two checkboxes for this header sit below it in row
    // 1.
    graph_controls_label = new label(pane, {.text = "Graph Mode",
                                            .row = 0,
                                            .column = 2,
                                            .columnspan = 2,
                                            .sticky = "nw",
                                            .padx = 0,
                                            .anchor = "nw"});
    // This checkbox and the next have no command. The poll reads their states, so a click only
    // takes effect at the next poll.
    AE_checkbox = new checkbox(pane, {.text = "Analog Envelope",
                                      .width = 13,
                                      .row = 1,
                                      .column = 2,
                                      .sticky = "w",
                                      .fontsize = 12,
                                      .anchor = "w",
                                      .padx = 0});
    range_history_checkbox = new checkbox(pane, {.text = "Range History",
                                                 .width = 13,
                                                 .row = 1,
                                                 .column = 3,
                                                 .sticky = "w",
                                                 .fontsize = 12,
                                                 .anchor = "w",
                                                 .padx = 0});
    // Range History starts checked and Analog Envelope starts unchecked, so the graph starts with
    // exactly one of the two modes chosen.
    range_history_checkbox->set_state(true);
    unit_selection_label = new label(
        pane, {.text = "Unit Select", .width = 12, .row = 0, .column = 4, .sticky = "w", .anchor = "w"});
    // The unit buttons fill rows 1 to 3 of column 4. Each one posts the unit message, clears the
    // history, sets the unit in state and relabels the graph, in that order.
    in_button = new button(pane, {.text = "in",
                                  .width = 5,
                                  .row = 1,
                                  .column = 4,
                                  .command = [this] { inch(); },
                                  .fontsize = 14,
                                  .bg = "#559656"});
    mm_button = new button(pane, {.text = "mm",
                                  .width = 5,
                                  .row = 2,
                                  .column = 4,
                                  .command = [this] { mm(); },
                                  .fontsize = 14,
                                  .bg = "#559656"});
    cm_button = new button(pane, {.text = "cm",
                                  .width = 5,
                                  .row = 3,
                                  .column = 4,
                                  .command = [this] { cm(); },
                                  .fontsize = 14,
                                  .bg = "#559656"});
    // Tank mode flips state.tank_flag and clears the lidar flag whenever tank mode turns on. The
    // controls for the new mode appear at the next poll.
    tank_mode_button = new button(pane, {.text = "Tank Mode",
                                         .width = 15,
                                         .row = 5,
                                         .column = 4,
                                         .command = [this] { tank_mode(); },
                                         .fontsize = 14,
                                         .bg = "#559656"});
    // Tank controls are built here, after the unit column and before the baud-rate row, so they
    // share this pane's grid.
    build_tank_controls();
    // Row 2 of columns 2 and 3, between the graph-mode checkboxes in row 1 and the entry and
    // Override button in row 3.
    baud_rate_entry_label = new label(pane, {.text = "Halvenmark Baud Rate",
                                             .width = 25,
                                             .row = 2,
                                             .column = 2,
                                             .columnspan = 2,
                                             .fontsize = 14,
                                             .weight = "bold",
                                             .sticky = "w",
                                             .padx = 0,
                                             .anchor = "w"});
    baud_rate_entry = new text_entry(pane, {.width = 12, .row = 3, .column = 2, .sticky = "w"});
    // The starting text equals update_baud_rate's fallback of 9600. An untouched entry and an
    // unreadable entry therefore both end up sending 9600.
    baud_rate_entry->set("9600");
    // Override reads the entry through update_baud_rate, which also clears the history after
    // posting the new rate.
    set_baud_rate_button = new button(pane, {.text = "Override",
                                             .width = 15,
                                             .row = 3,
                                             .column = 3,
                                             .command = [this] { update_baud_rate(); },
                                             .fontsize = 14,
                                             .sticky = "w",
                                             .bg = "#AA0000",
                                             .padx = 0});
    // The lidar controls and the notes and links are built last and place their own widgets on the
    // same pane.
    build_lidar_controls();
    build_notes_and_links();

    // The log and the entry have no text of their own; their captions are separate label widgets.
    // Naming them here gives assistive technology something to announce for each.
    window_layout::name_for_access(command_display->widget, "Log");
    window_layout::name_for_access(baud_rate_entry->widget, "Halvenmark Baud Rate");
    // Appends to ultrasonic_group, which the poll shows and hides by sensor kind. The history
    // buttons, the log, the unit buttons and the baud-rate row are left out here, so this builder
    // does not hide them.
    ultrasonic_group.insert(
        ultrasonic_group.end(),
        {temp_compensation_label, enable_temp_compensation_button, disable_temp_compensation_button,
         training_label, teach_button, reset_training_button, configure_max_range_button,
         save_envelope_button, AE_checkbox, range_history_checkbox, graph_controls_label, tank_mode_button});
}

}  // namespace halvenmark
