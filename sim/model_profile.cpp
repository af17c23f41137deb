/*
 * Looks up a sensor model's characteristics in a fixed table keyed by the last three digits of its
 * part number. model_profile_for walks the rows in order and copies the first row that lists the
 * part into a default-built profile. A part that no row lists, or that is not six characters
 * starting with KD0, keeps the defaults of model_profile.
 */
#include "model_profile.h"

#include <array>

namespace halvenmark::sim {

namespace {

// One family of models sharing the same figures; digits becomes output_digit_count and
// time_constant becomes time_per_reading_constant, and the other fields carry over by name.
struct profile_row {
    const char* parts;  // the part numbers' last three digits, "KD0" left out, blank separated
    double unit_ratio;
    uint32_t baud_rate;
    int max_range;
    int digits;
    bool commandable;
    bool temperature_toggle;
    int time_constant;
};

// The models' published characteristics, one row per family of equal models.
constexpr std::array<profile_row, 22> rows{{
    {"101 102 103 104 105 106 107 108 109 110 125 126 127 128 129 130 131", 25.4, 9600, 255, 3, false, false,
     0},
    {"111 112 113 114 115 118 119 120 121 122", 10, 9600, 765, 3, false, false, 0},
    {"116 117 123 124", 10, 9600, 1068, 4, false, false, 0},
    {"132 133 134 135 136 145 146 147 148 149 150 151 152 153 154 171", 1, 9600, 5000, 4, false, false, 0},
    {"137 138 139 140 141", 1, 57600, 5000, 4, false, false, 0},
    {"142 143 144", 25.4, 57600, 255, 3, false, false, 0},
    {"155", 25.4, 57600, 255, 4, false, false, 0},
    {"156 157", 10, 9600, 1650, 4, false, false, 0},
    {"158 160", 1, 9600, 6500, 4, true, false, 56},
    {"159", 10, 9600, 650, 3, true, false, 58},
    {"161 162", 1, 9600, 16500, 5, true, true, 112},
    {"163 167 168 187 188 189 190 191 192 193 194 196 200 203 204 205 206 207 208", 1, 9600, 5000, 4, false,
     false, 0},
    {"164 165 166 169 172 174 195 197 198 199 201 202", 1, 9600, 9999, 4, false, false, 0},
    {"170 173", 1, 9600, 1525, 4, false, false, 0},
    {"175 176 177 178 180 181 182 186", 10, 9600, 765, 3, false, false, 0},
    {"179 185", 10, 9600, 1068, 4, false, false, 0},
    {"183 184", 10, 9600, 1041, 4, false, false, 0},
    {"209 210", 10, 9600, 350, 3, false, false, 0},
    {"211", 10, 57600, 500, 3, false, false, 0},
    {"212 213", 10, 9600, 500, 3, false, false, 0},
    {"214", 10, 115200, 500, 3, false, false, 0},
    {"215", 10, 38400, 500, 3, false, false, 0},
}};

bool row_lists(const profile_row& row, std::string_view part_number) {
    // Only six-character numbers starting with KD0 can match; KD0159 is compared as 159, while
    // KD159 or KD01590 match no row.
    if (part_number.size() != 6 || part_number.substr(0, 3) != "KD0") return false;
    const std::string_view digits = part_number.substr(3);
    const std::string_view parts = row.parts;
    // Entries are read as three characters every four, so each list must keep single blanks
    // between three-digit entries; for "158 160" the checks fall at 0 and 4, and 8 ends the loop.
    for (size_t at = 0; at + 3 <= parts.size(); at += 4)
        if (parts.substr(at, 3) == digits) return true;
    return false;
}

}  // namespace

model_profile model_profile_for(std::string_view part_number) {
    model_profile profile;
    profile.part_number = std::string(part_number);
    for (const profile_row& row : rows) {
        // The first listing row wins; KD0159 gets 10 mm per unit, 9600 baud, range 650, three
        // digits, commandable, and constant 58.
        if (!row_lists(row, part_number)) continue;
        profile.unit_ratio = row.unit_ratio;
        profile.baud_rate = row.baud_rate;
        profile.max_range = row.max_range;
        profile.output_digit_count = row.digits;
        profile.commandable = row.commandable;
        profile.temperature_toggle = row.temperature_toggle;
        profile.time_per_reading_constant = row.time_constant;
        break;
    }
    return profile;
}

}  // namespace halvenmark::sim
