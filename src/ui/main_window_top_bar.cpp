// The top bar: the logo, the read-outs, "Search for Devices" and "Basic Mode".
#include <iostream>
#include <stdexcept>

#include "main_window.h"
#include "web_addresses.h"
#include "window_layout.h"

namespace halvenmark {

using namespace UIElements;

namespace {

// The logo file in the working directory when it can be read, else the program's own copy.
image* make_logo(QWidget* master) {
    // The first try leaves img_path at its default. Only the retry below names the built-in copy,
    // and it keeps the same size, cell and cursor.
    image_options logo{.width = 250,
                       .height = 54,
                       .row = 0,
                       .column = 0,
                       .rowspan = 2,
                       .cursor = cursor_kind::pointing_hand};
    // Only std::runtime_error is caught. The retry sits outside the try, so if it throws, the
    // exception leaves make_logo and build_top_bar.
    try {
        return new image(master, logo);
    } catch (const std::runtime_error& error) {
        std::cout << error.what() << "; using the built-in logo" << std::endl;
        logo.img_path = ":/halvenmark/velmoran_logo.png";
        return new image(master, logo);
    }
}

}  // namespace

// Lays out the bar in two grid rows. The logo spans both rows in column 0, Basic Mode sits above
// Search for Devices in column 1, and each read-out's caption sits above its display in columns 2
// to 5.
void main_window::build_top_bar() {
    QWidget* bar = top_bar_frame;
    select_new_sensor_button = new button(bar, {.text = "Search for Devices",
                                                .width = 15,
                                                .row = 1,
                                                .column = 1,
                                                .command = [this] { select_a_new_sensor(); },
                                                .fontsize = 12,
                                                .sticky = "w",
                                                .bg = "#559656",
                                                .padx = 0,
                                                .pady = 5});
    // Fill % takes column 4 on both rows, with its caption right-aligned in row 0 and its display
    // below.
    fill_value_label = new label(bar, {.text = "Calculated Fill %",
                                       .width = 12,
                                       .row = 0,
                                       .column = 4,
                                       .fontsize = 11,
                                       .weight = "bold",
                                       .sticky = "E"});
    fill_value = new text_entry(bar, {.width = 12, .row = 1, .column = 4, .fontsize = 11});
    // Fill Volume and Brightness, like their displays, are both placed in column 3. The first pair
    // joins tank_group and the second lidar_group at the end of this method.
    liters_display_label = new label(bar, {.text = "Fill Volume",
                                           .width = 11,
                                           .row = 0,
                                           .column = 3,
                                           .fontsize = 11,
                                           .weight = "bold",
                                           .sticky = "E"});
    liters_display = new text_entry(bar, {.width = 12, .row = 1, .column = 3, .sticky = "E", .fontsize = 11});
    teach_display_label = new label(bar, {.text = "Teach Confidence",
                                          .width = 16,
                                          .row = 0,
                                          .column = 5,
                                          .fontsize = 11,
                                          .weight = "bold",
                                          .sticky = "E"});
    teach_display = new text_entry(bar, {.width = 12, .row = 1, .column = 5, .fontsize = 11});
    // The click handler is attached after make_logo returns, so it applies to whichever image was
    // made, the file's or the built-in one.
    Velmoran_logo = make_logo(bar);
    make_clickable(Velmoran_logo->widget, [this] { open_web_address(maker_web_address); });
    raw_range_display_label = new label(bar, {.text = "Range",
                                              .width = 5,
                                              .row = 0,
                                              .column = 2,
                                              .fontsize = 11,
                                              .weight = "bold",
                                              .sticky = "E"});
    raw_range_display =
        new text_entry(bar, {.width = 8, .row = 1, .column = 2, .sticky = "E", .fontsize = 11});
    brightness_display_label = new label(bar, {.text = "Brightness",
                                               .width = 10,
                                               .row = 0,
                                               .column = 3,
                                               .fontsize = 11,
                                               .weight = "bold",
                                               .sticky = "E"});
    brightness_display =
        new text_entry(bar, {.width = 8, .row = 1, .column = 3, .sticky = "E", .fontsize = 11});
    // Toggling calls basic_mode_toggle, which hides or shows the central pane and resizes the
    // window between 890 x 485 and 1250 x 950.
    basic_mode_checkbox = new checkbox(bar, {.text = "Basic Mode",
                                             .width = 10,
                                             .height = 2,
                                             .row = 0,
                                             .column = 1,
                                             .sticky = "W",
                                             .fontsize = 11,
                                             .command = [this] { basic_mode_toggle(); }});

    // Each display says Loading until its first update. For example, show_fill overwrites
    // fill_value and liters_display after a range reading, or writes No Target! when the reading
    // has no target.
    for (text_entry* display :
         {fill_value, liters_display, teach_display, raw_range_display, brightness_display})
        display->set("Loading");
    window_layout::name_for_access(fill_value->widget, "Calculated Fill %");
    window_layout::name_for_access(liters_display->widget, "Fill Volume");
    window_layout::name_for_access(teach_display->widget, "Teach Confidence");
    window_layout::name_for_access(raw_range_display->widget, "Range");
    window_layout::name_for_access(brightness_display->widget, "Brightness");
    window_layout::name_for_access(Velmoran_logo->widget, "Manufacturer Website");

    // The read-outs join the groups of their related controls. Teach confidence goes to
    // ultrasonic_group, brightness to lidar_group, and the two fill pairs to tank_group after the
    // tank entries put there by build_tank_controls.
    ultrasonic_group.insert(ultrasonic_group.end(), {teach_display, teach_display_label});
    lidar_group.insert(lidar_group.end(), {brightness_display_label, brightness_display});
    tank_group.insert(tank_group.end(), {fill_value_label, fill_value, liters_display_label, liters_display});
}

}  // namespace halvenmark
