#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "clock.h"
#include "headless_settings.h"
#include "line_output.h"
#include "message_queue.h"

namespace halvenmark {

// Plays the window's part towards the director when there is no window: it takes the
// director's messages and posts what the window would, where the director relies on it. It
// chooses the sensor with the configured serial number whenever the director asks for one
// (asking for a fresh list every second while that sensor is not attached), gives back a
// sensor that is not the one asked for, sets the unit and the tank once at the start, and at
// each connection clears the history and switches the envelope off as the window does (not on
// a replayed sensor, which answers no command). A
// choice that did not lead to a connection is made again `choice_pause` seconds later. The
// window's history is kept only for its exports, which nobody makes here, so it is cleared
// again every `readings_kept` readings instead of growing for as long as the program runs.
class headless_front_end {
public:
    headless_front_end(headless_settings settings, message_queue& to_director, line_output& out, clock& time,
                       uint64_t readings_kept = 50000);

    // Before the director's first cycle.
    void start();
    // One message from the director.
    void take(const queue_message& message);
    // When `tick` wants to run next, on the clock's steady time; none while nothing is periodic.
    std::optional<double> next_duty() const;
    void tick();

    static constexpr double choice_pause = 3;

private:
    void choose_from(const std::vector<device_record>& devices);
    void on_connection(const std::string& title);
    void post_tank_mode();
    void post(queue_message message) { to_director_.push(std::move(message)); }

    const headless_settings settings_;
    message_queue& to_director_;
    line_output& out_;
    clock& time_;
    const uint64_t readings_kept_;

    bool awaiting_choice_ = false;  // the director waits for a sensor to be chosen
    bool told_waiting_ = false;
    double next_list_request_ = 0;
    // A sensor that is listed but cannot be opened (another program holds it, no permission)
    // is chosen again only after a pause, not as fast as the director can fail.
    double next_choice_ = 0;
    std::string chosen_connection_;  // the connection name the chosen row stands for
    bool commandable_ = false;
    bool lidar_ = false;
    std::optional<bool> tank_mode_posted_;
    uint64_t readings_since_clear_ = 0;
};

}  // namespace halvenmark
