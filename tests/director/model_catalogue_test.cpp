/*
 * Tests the model catalogue returned by part_number_list and the look-up find_model, which matches
 * a free-form device name to a row by the part number it contains. It checks the table's size, its
 * order, that every part number is unique, and that no part number lies inside another. It also
 * checks field values for chosen models and the case-sensitive, first-row-wins matching.
 */
#include "model_catalogue.h"

#include <gtest/gtest.h>

#include <set>

namespace halvenmark {
namespace {

// Because find_model searches for a part number inside a longer name, one part number contained in
// another would let a single name match both rows; the inner loop rules that out.
TEST(model_catalogue, holds_115_distinct_rows_in_part_number_order_none_inside_another) {
    const auto& rows = part_number_list();
    ASSERT_EQ(rows.size(), 115u);
    EXPECT_EQ(rows.front().part_number, "KD0101");
    EXPECT_EQ(rows.back().part_number, "KD0215");
    std::set<std::string> seen;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_TRUE(seen.insert(rows[i].part_number).second) << rows[i].part_number;
        if (i > 0) {
            EXPECT_LT(rows[i - 1].part_number, rows[i].part_number);
        }
        for (const auto& other : rows) {
            // The addresses are compared so a row is not checked against itself.
            if (&other != &rows[i]) {
                EXPECT_EQ(other.part_number.find(rows[i].part_number), std::string::npos);
            }
        }
    }
}

TEST(model_catalogue, kd0161_is_the_temperature_switching_five_digit_profile) {
    // The part number sits inside extra text, so matching works on a substring and not on the
    // whole name.
    const model_row* row = find_model("0 - KD0161 Quillaro - A100");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->part_number, "KD0161");
    EXPECT_EQ(row->unit_ratio, number_value(int64_t{1}));
    EXPECT_EQ(row->baud_rate, 9600);
    EXPECT_TRUE(row->commandable);
    EXPECT_TRUE(row->supports_temperature_compensation_toggle);
    EXPECT_EQ(row->max_range, 16500);
    EXPECT_EQ(row->time_per_reading_constant, 112);
    EXPECT_EQ(row->set_max_range_minimum, 750);
    EXPECT_EQ(row->output_digit_count, 5);
}

// The unit ratio is a number_value holding either an integer or a fraction such as 25.4. The rows
// cover both commandable and fixed models and several baud rates.
TEST(model_catalogue, rows_carry_their_profile) {
    struct expected {
        const char* part;
        number_value ratio;
        int64_t baud, max_range, constant, offset, minimum, digits;
        bool commandable, toggle;
    };
    const expected table[] = {
        {"KD0101", 25.4, 9600, 255, 0, 0, 0, 3, false, false},
        {"KD0124", int64_t{10}, 9600, 1068, 0, 0, 0, 4, false, false},
        {"KD0141", int64_t{1}, 57600, 5000, 0, 0, 0, 4, false, false},
        {"KD0155", 25.4, 57600, 255, 0, 0, 0, 4, false, false},
        {"KD0159", int64_t{10}, 9600, 650, 58, 696, 75, 3, true, false},
        {"KD0160", int64_t{1}, 9600, 6500, 56, 0, 750, 4, true, false},
        {"KD0202", int64_t{1}, 9600, 9999, 0, 0, 750, 4, false, false},
        {"KD0214", int64_t{10}, 115200, 500, 0, 0, 750, 3, false, false},
        {"KD0215", int64_t{10}, 38400, 500, 0, 0, 750, 3, false, false},
    };
    for (const auto& e : table) {
        const model_row* row = find_model(e.part);
        ASSERT_NE(row, nullptr) << e.part;
        EXPECT_EQ(row->unit_ratio, e.ratio) << e.part;
        EXPECT_EQ(row->baud_rate, e.baud) << e.part;
        EXPECT_EQ(row->max_range, e.max_range) << e.part;
        EXPECT_EQ(row->time_per_reading_constant, e.constant) << e.part;
        EXPECT_EQ(row->ae_range_offset, e.offset) << e.part;
        EXPECT_EQ(row->set_max_range_minimum, e.minimum) << e.part;
        EXPECT_EQ(row->output_digit_count, e.digits) << e.part;
        EXPECT_EQ(row->commandable, e.commandable) << e.part;
        EXPECT_EQ(row->supports_temperature_compensation_toggle, e.toggle) << e.part;
    }
}

TEST(model_catalogue, two_part_numbers_in_one_name_take_the_row_first_in_the_table) {
    // The name contains three part numbers, and the row for the one earliest in the table wins,
    // not the one earliest in the name.
    const model_row* row = find_model("0 - KD0214 Glimmeron KD0158 - KD0101");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->part_number, "KD0101");
}

TEST(model_catalogue, unknown_or_differently_cased_names_match_nothing) {
    // Matching is case-sensitive, and an empty name matches nothing.
    EXPECT_EQ(find_model("0 - XY1234 Quillaro - A100"), nullptr);
    EXPECT_EQ(find_model("0 - kd0161 Quillaro - A100"), nullptr);
    EXPECT_EQ(find_model(""), nullptr);
}

}  // namespace
}  // namespace halvenmark
