// The lidar controls of the central pane; they share cells with the ultrasonic controls and
// are shown only while a lidar is connected.
#include "main_window.h"
#include "window_layout.h"

namespace halvenmark {

using namespace UIElements;

namespace {

// A bold caption of a lidar setting over two columns, sitting at the bottom left.
label* setting_caption(QWidget* pane, const char* text, int row, int column) {
    // The caption spans its own column and the next one, and sits one row above its entry. For
    // example, "Lidar Baud Rate" at row 4, column 2 covers columns 2 and 3, over the baud entry
    // (row 5, column 2) and its button (row 5, column 3). Anchoring at "sw" keeps the text down
    // against the entry below it.
    return new label(pane, {.text = text,
                            .width = 17,
                            .row = row,
                            .column = column,
                            .columnspan = 2,
                            .fontsize = 14,
                            .weight = "bold",
                            .sticky = "sw",
                            .padx = 0,
                            .anchor = "sw"});
}

// Makes a 12-character entry aligned left in its cell and puts the initial text in it. It then
// gives the entry an accessible name; every caller here passes the same words as the caption above
// it.
text_entry* setting_entry(QWidget* pane, int row, int column, const char* initial, const char* name) {
    auto* entry = new text_entry(pane, {.width = 12, .row = row, .column = column, .sticky = "w"});
    entry->set(initial);
    window_layout::name_for_access(entry->widget, name);
    return entry;
}

}  // namespace

// The grid runs over rows 0 to 6 and columns 0 to 4. Frame rate takes rows 0 and 1 in columns 2
// and 3, and baud rate takes rows 4 and 5 there. Wiper time takes rows 2 and 3 in columns 0 and 1,
// and wiper trips takes rows 4 and 5 there. Trigger is at row 5, column 4, and the bottom row
// holds Wiper, I2C Mode and Factory Reset in columns 1, 3 and 4.
void main_window::build_lidar_controls() {
    QWidget* pane = central_pane_frame;
    lidar_baud_rate_entry_label = setting_caption(pane, "Lidar Baud Rate", 4, 2);
    // "115200" is only the starting text; on_set_lidar_baud_rate_entry replaces it with whatever
    // the director sends.
    lidar_baud_rate_entry = setting_entry(pane, 5, 2, "115200", "Lidar Baud Rate");
    // Each command lambda captures this, so the window must outlive its buttons.
    set_lidar_baud_rate_button = new button(pane, {.text = "Set Baud Rate",
                                                   .width = 15,
                                                   .row = 5,
                                                   .column = 3,
                                                   .command = [this] { update_lidar_baud_rate(); },
                                                   .fontsize = 14,
                                                   .sticky = "w",
                                                   .bg = "#559656",
                                                   .padx = 0});
    start_wiper_button = new button(pane, {.text = "Wiper",
                                           .width = 8,
                                           .row = 6,
                                           .column = 1,
                                           .command = [this] { start_wiper(); },
                                           .fontsize = 14,
                                           .sticky = "w",
                                           .bg = "#559656",
                                           .padx = 0});
    // Factory Reset and Trigger give no sticky or padx, so they take the label defaults instead of
    // hugging the left of their cells like the other buttons.
    factory_reset_button = new button(pane, {.text = "Factory Reset",
                                             .width = 15,
                                             .row = 6,
                                             .column = 4,
                                             .command = [this] { factory_reset(); },
                                             .fontsize = 14,
                                             .bg = "#559656"});
    lidar_frame_rate_entry_label = setting_caption(pane, "Lidar Frame Rate", 0, 2);
    // on_frame_rate_change later overwrites this "100" and shows the Trigger button again.
    lidar_frame_rate_entry = setting_entry(pane, 1, 2, "100", "Lidar Frame Rate");
    set_lidar_frame_rate_button = new button(pane, {.text = "Lidar Frame Rate",
                                                    .width = 15,
                                                    .row = 1,
                                                    .column = 3,
                                                    .command = [this] { update_lidar_frame_rate(); },
                                                    .fontsize = 14,
                                                    .sticky = "w",
                                                    .bg = "#559656",
                                                    .padx = 0});
    // Trigger belongs to lidar_group, but show_control_groups hides it while tank mode is on, even
    // with a lidar connected.
    trigger_detection_button = new button(pane, {.text = "Trigger",
                                                 .width = 15,
                                                 .row = 5,
                                                 .column = 4,
                                                 .command = [this] { trigger_detection(); },
                                                 .fontsize = 14,
                                                 .bg = "#559656"});
    // It is the only control here drawn in #AA0000, the colour the envelope speed warning also
    // uses; the others are green.
    I2C_mode_button = new button(pane, {.text = "I2C Mode",
                                        .width = 15,
                                        .row = 6,
                                        .column = 3,
                                        .command = [this] { I2C_mode(); },
                                        .fontsize = 14,
                                        .sticky = "w",
                                        .bg = "#AA0000",
                                        .padx = 0});
    // The two wiper settings fill columns 0 and 1, each with an "Enter" button beside its entry.
    wiper_cycle_entry_label = setting_caption(pane, "Wiper Time", 2, 0);
    wiper_cycle_entry = setting_entry(pane, 3, 0, "100", "Wiper Time");
    wiper_cycle_entry_button = new button(pane, {.text = "Enter",
                                                 .width = 8,
                                                 .row = 3,
                                                 .column = 1,
                                                 .command = [this] { update_wiper_cycle_rate(); },
                                                 .fontsize = 14,
                                                 .sticky = "w",
                                                 .bg = "#559656",
                                                 .padx = 0});
    wiper_trips_entry_label = setting_caption(pane, "Wiper Trips", 4, 0);
    wiper_trips_entry = setting_entry(pane, 5, 0, "1", "Wiper Trips");
    wiper_trips_entry_button = new button(pane, {.text = "Enter",
                                                 .width = 8,
                                                 .row = 5,
                                                 .column = 1,
                                                 .command = [this] { update_wiper_trips(); },
                                                 .fontsize = 14,
                                                 .sticky = "w",
                                                 .bg = "#559656",
                                                 .padx = 0});

    // All sixteen widgets go into lidar_group. show_control_groups shows this group only while
    // state.lidar_flag is set and shows ultrasonic_group only while it is clear, so both sets can
    // occupy the same cells. insert appends, so calling this builder twice would put each widget
    // in the group twice.
    lidar_group.insert(
        lidar_group.end(),
        {lidar_baud_rate_entry, lidar_baud_rate_entry_label, set_lidar_baud_rate_button, start_wiper_button,
         factory_reset_button, lidar_frame_rate_entry, lidar_frame_rate_entry_label,
         set_lidar_frame_rate_button, wiper_cycle_entry, wiper_cycle_entry_button, wiper_cycle_entry_label,
         wiper_trips_entry, wiper_trips_entry_button, wiper_trips_entry_label, I2C_mode_button,
         trigger_detection_button});
}

}  // namespace halvenmark
