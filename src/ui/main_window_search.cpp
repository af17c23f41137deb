// The search screen at work: the list of attached sensors, its periodic refresh, the
// nickname panel, the choice sent to the director; and the main screen's basic mode.
#include <iostream>

#include "main_window.h"
#include "poll_timing.h"
#include "search_rows.h"

namespace halvenmark {

namespace {

using poll_timing::dots_interval;
using poll_timing::list_refresh_interval;
constexpr int most_dots = 3;
constexpr QSize full_size(1250, 950);
constexpr QSize basic_size(890, 485);

}  // namespace

void main_window::refresh_search_list() {
    if (!search.is_search_frame_visible || steady() - search.request_new_list_timer <= list_refresh_interval)
        return;
    post(queue_message("request_list_of_quillaros"));
    search.request_new_list_timer = steady();
}

void main_window::reveal_sensor_settings() {
    if (search.is_sensor_settings_frame_visible || !search.is_search_frame_visible ||
        search_results->get_quantity_selected() == 0)
        return;
    search.is_sensor_settings_frame_visible = true;
    show_sensor_settings_frame();
}

// A newly selected row brings its nickname into the entry, ready to be changed.
void main_window::prefill_nickname() {
    std::optional<std::string> value = search_results->get_value();
    if (search_results->get_quantity_selected() != 0 && value != search.last_sensor_selected)
        if (auto identifier = search_results->get_identifier_of_selected())
            sensor_nickname_entry->set(identifier->second);
    search.last_sensor_selected = std::move(value);
}

void main_window::step_search_dots() {
    if (steady() - search.sensor_search_dots_timer <= dots_interval) return;
    if (++search.sensor_search_dots_counter > most_dots) search.sensor_search_dots_counter = 0;
    search.sensor_search_dots_timer = steady();
    sensor_search_label->set_text("Searching for Sensors" +
                                  std::string(search.sensor_search_dots_counter, '.'));
}

// Rebuilding drops the visible selection; the list's remembered position still answers.
void main_window::update_sensor_search_list(const std::vector<device_record>& choicelist) {
    if (choicelist == search.search_results_history) return;
    search_results->clear();
    search.search_results_history = choicelist;
    for (const device_record& record : choicelist)
        search_results->insert(search_rows::row_text(record), {record.sn, record.nickname});
}

// The director reads the device index from the digits in front of the row's first blank.
void main_window::sensor_select() {
    std::cout << "sensor select" << std::endl;
    const std::optional<std::string> row = search_results->get_value();
    if (!row) return;
    post(queue_message("sensor_selection_result").with("data", *row));
    switch_to_main_frame();
}

void main_window::assign_sensor_nickname() {
    if (search_results->data.empty()) return;
    std::cout << "========\n" << std::endl;
    if (auto identifier = search_results->get_identifier_of_selected())
        post(queue_message("assign_sensor_nickname")
                 .with("sn", identifier->first)
                 .with("name", sensor_nickname_entry->get()));
}

// Basic mode keeps the top bar and the graph; the controls below go, and the window shrinks.
void main_window::basic_mode_toggle() {
    const bool basic = basic_mode_checkbox->get_value();
    central_pane_frame->setVisible(!basic);
    // The smaller size is allowed only once the layouts have let go of the pane's room: the
    // main frame's first, then the window's, which takes its minimum from the frame's. Left to
    // the event loop, a shown window would keep the pane's minimum through the resize.
    main_ui_Frame->layout()->activate();
    layout()->activate();
    resize(basic ? basic_size : full_size);
}

}  // namespace halvenmark
