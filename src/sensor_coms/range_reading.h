#pragma once

#include <cstdint>
#include <string>

#include "number_text.h"

namespace halvenmark {

// One reading text parsed into numbers. Never fails towards its caller: a text it cannot
// read gives the failure values with parsing_succeeded false.
struct range_reading {
    range_reading(std::string raw_data, const std::string& test_phase, number_value unit_ratio = int64_t{1},
                  const std::string& part_number = "");

    std::string raw_data;
    std::string part_number;
    std::string test_phase;
    // Millimetres: whole when the unit ratio is whole, fractional otherwise.
    number_value lr_range = int64_t{0};
    int64_t raw_range = 0;
    int64_t lr_confidence = 0;
    int64_t lr_strength = 0;
    number_value sr_range = int64_t{0};
    int64_t sr_confidence = 0;
    int64_t sr_strength = 0;
    int64_t teach_confidence = 0;
    int64_t debug_range = -1;
    // Kelvin; -1 when the line kind has none.
    number_value temperature = int64_t{-1};
    number_value best_guess_range = int64_t{0};
    int64_t best_guess_strength = 0;
    bool parsing_succeeded = false;
};

}  // namespace halvenmark
