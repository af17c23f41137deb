// The notes under the central pane's controls and the two web links.
#include <string>

#include "main_window.h"
#include "web_addresses.h"

namespace halvenmark {

using namespace UIElements;

namespace {

// A note covers columns 2 through 7 of the given row. The side value sets both the cell's
// stickiness and the text's anchor, so the text and its box lean the same way.
label* note(QWidget* pane, const std::string& text, int width, int row, const char* colour,
            const char* side) {
    return new label(pane, {.text = text,
                            .width = width,
                            .row = row,
                            .column = 2,
                            .columnspan = 6,
                            .fontsize = 12,
                            .weight = "normal",
                            .fg = colour,
                            .sticky = side,
                            .anchor = side});
}

// A link sits in row 10 and covers two columns, drawn blue with a pointing-hand cursor. The label
// alone does nothing when clicked; make_clickable adds that.
label* link(QWidget* pane, const std::string& text, int width, int column) {
    return new label(pane, {.text = text,
                            .width = width,
                            .row = 10,
                            .column = column,
                            .columnspan = 2,
                            .fontsize = 10,
                            .weight = "normal",
                            .fg = "blue",
                            .cursor = cursor_kind::pointing_hand,
                            .sticky = "w",
                            .anchor = "w"});
}

}  // namespace

void main_window::build_notes_and_links() {
    QWidget* pane = central_pane_frame;
    greyed_out_elements_warning = note(
        pane, "Grey button indicate features that are not supported by the sensor.", 50, 7, "#AAAAAA", "w");
    // The speed warning is split over rows 8 and 9. "sw" on the first half and "nw" on the second
    // pull the two lines together so they read as one sentence.
    AE_speed_warning =
        note(pane, "Please note: Enabling the Analog Envelope Display will substantially reduce", 70, 8,
             "#AA0000", "sw");
    AE_speed_warning2 =
        note(pane, "the read rate of the sensor due to the increased data transfer requirements.", 70, 9,
             "#AA0000", "nw");
    // The shown text and the click target use the same address constant, so the link always opens
    // what it displays.
    velmoran_website = link(pane, std::string("Manufacturer Website: ") + maker_web_address, 30, 2);
    make_clickable(velmoran_website->widget, [this] { open_web_address(maker_web_address); });
    ftdi_drivers = link(pane, std::string("For Drivers: ") + driver_download_address, 40, 4);
    make_clickable(ftdi_drivers->widget, [this] { open_web_address(driver_download_address); });
    // Of these widgets, only the grey-button note joins ultrasonic_group and hides while a lidar
    // is connected.
    ultrasonic_group.push_back(greyed_out_elements_warning);
}

}  // namespace halvenmark
