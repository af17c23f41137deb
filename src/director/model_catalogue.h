#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "number_text.h"

namespace halvenmark {

// What the program knows about one sensor model.
struct model_row {
    std::string part_number;
    number_value unit_ratio = int64_t{1};  // millimetres per unit of the output: 25.4, 10 or 1
    int64_t baud_rate = 9600;
    bool commandable = false;
    int64_t max_range = 0;  // in the sensor's unit
    bool supports_temperature_compensation_toggle = false;
    int64_t time_per_reading_constant = 0;  // microseconds between envelope samples
    int64_t ae_range_offset = 0;
    int64_t set_max_range_minimum = 0;  // in the sensor's unit
    int64_t output_digit_count = 3;
};

// The maximum range taken for a sensor whose model the catalogue lacks, in millimetres, the
// unit such a sensor is taken to send.
inline constexpr int64_t unknown_model_max_range = 16500;

// The fixed catalogue: 115 rows in ascending part-number order, built on first use.
const std::vector<model_row>& part_number_list();

// The first row whose part number occurs anywhere in `connection_name` (case-sensitive), or
// null when none does.
const model_row* find_model(std::string_view connection_name);

}  // namespace halvenmark
