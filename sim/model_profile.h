#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace halvenmark::sim {

// What a simulated sensor needs to know about its model: how it talks and what it can do.
// The simulator keeps its own small table so that a fault in the program's catalogue is not
// mirrored by the devices it is tested against.
struct model_profile {
    std::string part_number;
    double unit_ratio = 1;  // millimetres per unit of the output: 25.4, 10 or 1
    uint32_t baud_rate = 9600;
    int max_range = 16500;       // in the output unit
    int output_digit_count = 5;  // digits of a range line and of the maximum-range dialogue
    bool commandable = false;
    bool temperature_toggle = false;
    int time_per_reading_constant = 0;  // microseconds between envelope samples
};

// The profile of `part_number`; an unknown part gets millimetres, 9600 baud, maximum
// 16500, five digits, not commandable.
model_profile model_profile_for(std::string_view part_number);

}  // namespace halvenmark::sim
