#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "queue_message.h"

namespace halvenmark {

// The tank of headless mode, as the window's tank entries hold it, in millimetres:
//   --tank cylinder[,height=MM][,width=MM][,max-fill=MM]
//   --tank rectangular[,height=MM][,width=MM][,length=MM][,max-fill=MM]
// height is the sensor's height above the tank floor, width the side (the diameter of a
// cylinder), max-fill the highest liquid level that counts as full. What is left out keeps
// the window's default (3000, 500, 500, 2700).
struct tank_option {
    bool rectangular = false;
    double height = 3000;
    double width = 500;
    double length = 500;
    double max_fill_height = 2700;

    bool operator==(const tank_option&) const = default;
};

class tank_option_error : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Throws tank_option_error saying what is wrong.
tank_option parse_tank_option(std::string_view text);

// The message the window posts every half second for these entries.
queue_message tank_parameters_message(const tank_option& tank, bool tank_mode);

}  // namespace halvenmark
