#pragma once

#include <optional>
#include <string>

#include "display_unit.h"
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
};

// "mm", "cm" or "in"; throws std::invalid_argument otherwise.
display_unit parse_unit_option(const std::string& text);
// The message the window's unit button posts for `unit`.
queue_message unit_message(display_unit unit);

}  // namespace halvenmark
