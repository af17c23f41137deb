/*
 * Stands in for the window. take() answers the director's messages, choose_from() picks the
 * configured serial from each device list, and tick() asks for fresh lists while a choice is
 * pending. awaiting_choice_, next_list_request_ and next_choice_ link these: a selection prompt
 * starts the pending state, and a match ends it and starts the choice pause. on_connection then
 * checks the opened device against chosen_connection_.
 */
#include "headless_front_end.h"

#include <algorithm>

#include "device_text.h"
#include "search_rows.h"

namespace halvenmark {

namespace {

// As often as the window's search screen asks.
constexpr double list_request_interval = 1;

}  // namespace

headless_front_end::headless_front_end(headless_settings settings, message_queue& to_director,
                                       line_output& out, clock& time, uint64_t readings_kept)
    : settings_(std::move(settings)),
      to_director_(to_director),
      out_(out),
      time_(time),
      readings_kept_(readings_kept) {}

void headless_front_end::start() {
    // Without a unit setting nothing is posted, and the director keeps millimetres.
    if (settings_.unit) post(unit_message(*settings_.unit));
    post_tank_mode();
}

void headless_front_end::take(const queue_message& message) {
    const std::string& cmd = message.cmd;
    if (cmd == "prompt_for_sensor_selection") {
        awaiting_choice_ = true;
        choose_from(message.get<std::vector<device_record>>("data"));
    } else if (cmd == "list_of_quillaros") {
        // Lists are only looked at while a choice is pending; later ones are ignored.
        if (awaiting_choice_) choose_from(message.get<std::vector<device_record>>("data"));
    } else if (cmd == "set_commandable") {
        commandable_ = message.get<bool>("data");
    } else if (cmd == "set_title_bar") {
        on_connection(message.get<std::string>("data"));
    } else if (cmd == "lidar_flag" || cmd == "not_lidar") {
        lidar_ = cmd == "lidar_flag";
        post_tank_mode();
    } else if (cmd == "add_new_range") {
        // With the default 50000, the 50000th reading since the last clear posts clear_history and
        // restarts the count.
        if (++readings_since_clear_ >= readings_kept_) {
            readings_since_clear_ = 0;
            post(queue_message("clear_history"));
        }
    }
}

std::optional<double> headless_front_end::next_duty() const {
    if (!awaiting_choice_) return std::nullopt;
    // Waits for whichever is later. Example: a choice at 10 puts the pause's end at 13; with a
    // list request due at 11, tick runs at 13.
    return std::max(next_list_request_, next_choice_);
}

void headless_front_end::tick() {
    // The dereference holds because awaiting_choice_ is true here.
    if (!awaiting_choice_ || time_.steady() < *next_duty()) return;
    post(queue_message("request_list_of_quillaros"));
    next_list_request_ = time_.steady() + list_request_interval;
}

void headless_front_end::choose_from(const std::vector<device_record>& devices) {
    for (const device_record& device : devices) {
        if (device.sn != settings_.serial) continue;
        // Inside the pause the list is dropped without choosing or logging, and tick asks again
        // once the pause is over.
        if (time_.steady() < next_choice_) return;
        // The row as the search screen sends it; the director takes its position from it.
        post(queue_message("sensor_selection_result").with("data", search_rows::row_text(device)));
        // Recorded in the form on_connection looks for after " - " in the title bar text.
        chosen_connection_ = std::to_string(device.ID) + " - " + device.desc + " - " + device.sn;
        awaiting_choice_ = false;
        next_choice_ = time_.steady() + choice_pause;
        return;
    }
    // Logged once per wait; told_waiting_ resets at the next accepted connection.
    if (!told_waiting_) out_.log("waiting for sensor " + settings_.serial + " to be attached");
    told_waiting_ = true;
    next_list_request_ = time_.steady() + list_request_interval;
}

void headless_front_end::on_connection(const std::string& title) {
    // The director's list may have changed between the one the choice was made from and
    // its own; the title names the device it opened.
    if (chosen_connection_.empty() || title.find(" - " + chosen_connection_) == std::string::npos) {
        out_.log("connected to another sensor than " + settings_.serial + " (" + device_text(title) +
                 "); letting it go");
        post(queue_message("select_a_new_sensor"));
        return;
    }
    told_waiting_ = false;
    readings_since_clear_ = 0;
    post(queue_message("clear_history"));
    // Uses the latest set_commandable value. A replay takes no command, so nothing is sent to it.
    if (commandable_ && !settings_.replay) post(queue_message("disable_ae"));
}

void headless_front_end::post_tank_mode() {
    if (!settings_.tank) return;
    // The window switches tank mode off for the lidar.
    const bool tank_mode = !lidar_;
    // tank_mode_posted_ starts empty, so the first call posts. Later calls post only when the
    // lidar flag changes the mode, and only when a tank was configured.
    if (tank_mode_posted_ == tank_mode) return;
    if (!tank_mode) out_.log("tank mode is off: the lidar is no tank gauge");
    post(tank_parameters_message(*settings_.tank, tank_mode));
    tank_mode_posted_ = tank_mode;
}

}  // namespace halvenmark
