#pragma once

#include <optional>
#include <string>

#include "display_unit.h"
#include "recording_sink.h"
#include "tank_option.h"

namespace halvenmark {

// How the lines of the accepted readings look on standard output.
enum class reading_form { text, jsonl };

// What headless mode is told on the command line.
struct headless_settings {
    std::string serial;  // the sensor to use
    reading_form form = reading_form::text;
    std::optional<display_unit> unit;  // none: the director's millimetres, untouched
    std::optional<tank_option> tank;   // none: no tank mode
    // The sensor is a recorded session played back: it takes no command.
    bool replay = false;
};

// Headless mode on a replay of the sensor `serial`: the unit and the tank `given` on the command
// line, else those the session began with (its tank only when it was in tank mode).
headless_settings replay_settings(headless_settings given, std::string serial, const unit_setting& unit,
                                  const std::optional<tank_setting>& tank);

// "mm", "cm" or "in"; throws std::invalid_argument otherwise.
display_unit parse_unit_option(const std::string& text);
// The message the window's unit button posts for `unit`.
queue_message unit_message(display_unit unit);

}  // namespace halvenmark
