// The sensor search screen with its nickname sub-panel, and the exchange of the two screens.
#include <iostream>
#include <string>

#include "main_window.h"
#include "search_rows.h"
#include "window_layout.h"

namespace halvenmark {

using namespace UIElements;

// Builds the search screen and leaves it hidden. switch_to_sensor_search_frame and
// switch_to_main_frame later show and hide it, and the methods in main_window_search.cpp fill and
// read its widgets while the poll runs.
void main_window::build_search_screen() {
    sensor_search_frame = window_layout::white_frame(this);
    QWidget* screen = sensor_search_frame;
    // step_search_dots later replaces this text with the same words and zero to three dots. Each
    // half second it steps the count through 1, 2, 3, 0.
    sensor_search_label = new label(screen, {.text = "Searching for Sensors...",
                                             .width = 30,
                                             .row = 0,
                                             .column = 0,
                                             .sticky = "W",
                                             .anchor = "w"});
    // The header and each row's text both come from search_rows, so the two are formatted in one
    // place.
    sensor_search_header = new label(screen, {.text = search_rows::header_text(),
                                              .width = 70,
                                              .row = 1,
                                              .column = 0,
                                              .fontsize = 14,
                                              .fg = "White",
                                              .bg = "#559656",
                                              .sticky = "W",
                                              .padx = 0,
                                              .anchor = "w"});
    // Each row is inserted with the pair {serial number, nickname}. prefill_nickname and
    // assign_sensor_nickname read that pair back for the selected row, while sensor_select posts
    // the row's text itself.
    search_results = new scroll_list(screen, {.width = 75, .height = 20, .row = 2, .column = 0});
    // Select posts the selected row's text to the director and returns to the main screen. With no
    // row value it does nothing and the screen stays.
    sensor_select_button = new button(screen, {.text = "Select",
                                               .width = 20,
                                               .row = 20,
                                               .column = 0,
                                               .columnspan = 2,
                                               .command = [this] { sensor_select(); },
                                               .fontsize = 14});

    // The nickname controls sit in a frame of their own inside the screen, so one show or hide
    // covers them all. reveal_sensor_settings shows it once a row is selected.
    sensor_settings_frame = window_layout::white_frame(screen);
    QWidget* panel = sensor_settings_frame;
    sensor_nickname_label = new label(panel, {.text = "Sensor Nickname",
                                              .width = 25,
                                              .row = 24,
                                              .column = 0,
                                              .fontsize = 14,
                                              .weight = "bold",
                                              .sticky = "W",
                                              .padx = {20, 0},
                                              .anchor = "w"});
    sensor_nickname_entry =
        new text_entry(panel, {.width = 17, .row = 25, .column = 0, .sticky = "W", .padx = 0});
    // Starts empty. prefill_nickname fills it from the nickname of each newly selected row.
    sensor_nickname_entry->set("");
    // Posts the selected row's serial number with this entry's text. It does nothing while the
    // list holds no data.
    assign_name_button = new button(panel, {.text = "Assign Name",
                                            .width = 20,
                                            .row = 25,
                                            .column = 1,
                                            .columnspan = 2,
                                            .command = [this] { assign_sensor_nickname(); },
                                            .fontsize = 14});
    // Hidden at build time, which agrees with the cleared is_sensor_settings_frame_visible flag.
    // reveal_sensor_settings returns early while that flag is set.
    grid_of(screen)->addWidget(sensor_settings_frame, 25, 0, Qt::AlignCenter);
    sensor_settings_frame->hide();

    window_layout::name_for_access(search_results->widget, "Sensors");
    window_layout::name_for_access(sensor_nickname_entry->widget, "Sensor Nickname");
    // Centred in the window whenever it is shown.
    grid_of(this)->addWidget(sensor_search_frame, 0, 0, Qt::AlignCenter);
    sensor_search_frame->hide();
}

void main_window::switch_to_sensor_search_frame() {
    // This is the same size as basic_mode_toggle's full size, so the list has room even when basic
    // mode last shrank the window.
    resize(1250, 950);
    main_ui_Frame->hide();
    sensor_search_frame->show();
    sensor_settings_frame->hide();
    // Clearing this flag lets reveal_sensor_settings show the panel again after the next
    // selection. Setting the search flag starts refresh_search_list's list requests.
    search.is_sensor_settings_frame_visible = false;
    search.is_search_frame_visible = true;
}

void main_window::switch_to_main_frame() {
    sensor_search_frame->hide();
    main_ui_Frame->show();
    // With the search flag cleared, refresh_search_list stops posting list requests and
    // reveal_sensor_settings returns at once.
    search.is_search_frame_visible = false;
    sensor_settings_frame->hide();
    search.is_sensor_settings_frame_visible = false;
}

void main_window::show_sensor_settings_frame() {
    // reveal_sensor_settings sets its flag before calling this, so later polls do not show the
    // panel again.
    std::cout << "Showing sensor settings" << std::endl;
    sensor_settings_frame->show();
}

}  // namespace halvenmark
