/*
 * Runs each table row through the range_reading constructor and compares every parsed field,
 * covering plain range lines, two-range lines, lidar texts, debug lines and rejected text.
 * Separate tests check the long- and short-range fields the table does not list. The unit ratio
 * decides the kind of number_value: a whole ratio of 10 turns 1234 into a whole 12340, while 25.4
 * gives a fractional 31343.6. A whole product that would overflow makes the parse fail.
 */
#include "range_reading.h"

#include <gtest/gtest.h>

namespace halvenmark {
namespace {

// Expected fields for one input line; on failure the table expects raw range 0, a whole zero best
// guess, debug range -1 and a whole -1 temperature.
struct parse_case {
    const char* text;
    number_value unit_ratio;
    const char* part_number;
    bool succeeds;
    int64_t raw_range;
    number_value best_guess_range;
    int64_t teach_confidence;
    int64_t debug_range;
    number_value temperature;
    int64_t best_guess_strength;
};

// Temperature expected for lines that carry none, and for failures; v debug lines expect room
// instead, even without a k field.
const number_value whole_minus_one = int64_t{-1};
const number_value room = 293.15;

// In an R line, T45 one space after the range sets teach confidence, but U45 or a second space
// does not. A k value such as 29315 becomes 293.15. A v line without R takes its raw range from d.
// Strength is read from lidar text only for part KD0214. With a whole ratio of 10, INT64_MAX or a
// second range near INT64_MIN fails, while 25.4 gives a fractional product.
const parse_case parse_cases[] = {
    // range lines, whole and fractional by the unit ratio
    {"R1234\r", 25.4, "", true, 1234, 31343.6, 0, -1, whole_minus_one, 0},
    {"R1234\r", int64_t{10}, "", true, 1234, int64_t{12340}, 0, -1, whole_minus_one, 0},
    {"R0500 T45\r", int64_t{1}, "", true, 500, int64_t{500}, 45, -1, whole_minus_one, 0},
    {"R0500 U45\r", int64_t{1}, "", true, 500, int64_t{500}, 0, -1, whole_minus_one, 0},
    {"R0500 T\r", int64_t{1}, "", true, 500, int64_t{500}, 0, -1, whole_minus_one, 0},
    {"R0500 Tx\r", int64_t{1}, "", true, 500, int64_t{500}, 0, -1, whole_minus_one, 0},
    {"R0500  T45\r", int64_t{1}, "", true, 500, int64_t{500}, 0, -1, whole_minus_one, 0},
    {"R+12\r", int64_t{1}, "", true, 12, int64_t{12}, 0, -1, whole_minus_one, 0},
    {"R-5\n", int64_t{1}, "", true, -5, int64_t{-5}, 0, -1, whole_minus_one, 0},
    {"R9223372036854775807\r", int64_t{1}, "", true, INT64_MAX, int64_t{INT64_MAX}, 0, -1, whole_minus_one,
     0},
    {"R-9223372036854775808\r", int64_t{1}, "", true, INT64_MIN, int64_t{INT64_MIN}, 0, -1, whole_minus_one,
     0},
    // two ranges: the higher confidence wins, a tie goes to the first
    {"R1234 C50 r0300 c80\r", int64_t{10}, "", true, 1234, int64_t{3000}, 0, -1, whole_minus_one, 0},
    {"R1234 C80 r0300 c80\r", int64_t{10}, "", true, 1234, int64_t{12340}, 0, -1, whole_minus_one, 0},
    // lidar texts
    {"L01234567", int64_t{10}, "KD0214", true, 123, int64_t{1230}, 0, -1, whole_minus_one, 4567},
    {"L012365535", int64_t{10}, "KD0214", true, 123, int64_t{1230}, 0, -1, whole_minus_one, 65535},
    {"L01234567", int64_t{10}, "KD0161", true, 123, int64_t{1230}, 0, -1, whole_minus_one, 0},
    {"R01234567 L\r", int64_t{1}, "", true, 123, int64_t{123}, 0, -1, whole_minus_one, 0},
    // debug lines
    {"Dbg a1 a2 a3 a4 a5 T60 R1500 o d0420 k29315\r", int64_t{1}, "", true, 1500, int64_t{1500}, 60, 420,
     293.15, 0},
    {"v d0123 a b c d T70 R1500\r", int64_t{1}, "", true, 1500, int64_t{1500}, 70, 123, room, 0},
    {"v d0321 a b c d T70\r", int64_t{1}, "", true, 321, int64_t{321}, 70, 321, room, 0},
    {"v d0321\r", int64_t{1}, "", true, 321, int64_t{321}, 0, 321, room, 0},
    // failures
    {"R1234 dev\r", int64_t{1}, "", false, 0, int64_t{0}, 0, -1, whole_minus_one, 0},
    {"\n", int64_t{1}, "", false, 0, int64_t{0}, 0, -1, whole_minus_one, 0},
    {"A0102\n", int64_t{1}, "", false, 0, int64_t{0}, 0, -1, whole_minus_one, 0},
    {"R 1234\r", int64_t{1}, "", false, 0, int64_t{0}, 0, -1, whole_minus_one, 0},
    {"R12x\r", int64_t{1}, "", false, 0, int64_t{0}, 0, -1, whole_minus_one, 0},
    {"R+-5\r", int64_t{1}, "", false, 0, int64_t{0}, 0, -1, whole_minus_one, 0},
    {"R9223372036854775808\r", int64_t{1}, "", false, 0, int64_t{0}, 0, -1, whole_minus_one, 0},
    {"R-9223372036854775809\r", int64_t{1}, "", false, 0, int64_t{0}, 0, -1, whole_minus_one, 0},
    {"R\r", int64_t{1}, "", false, 0, int64_t{0}, 0, -1, whole_minus_one, 0},
    {"L0123", int64_t{10}, "KD0214", false, 0, int64_t{0}, 0, -1, whole_minus_one, 0},
    {"R1234 C50 r0300 c\r", int64_t{1}, "", false, 0, int64_t{0}, 0, -1, whole_minus_one, 0},
    {"Dbg a1 a2 a3 a4 a5 T60 R1500 o d0420 kxx\r", int64_t{1}, "", false, 0, int64_t{0}, 0, -1,
     whole_minus_one, 0},
    // found by fuzzing: a range too large for millimetres overflowed the whole-number product
    {"R9223372036854775807\r", int64_t{10}, "", false, 0, int64_t{0}, 0, -1, whole_minus_one, 0},
    {"R1234 C50 r-922337203685477581 c80\r", int64_t{10}, "", false, 0, int64_t{0}, 0, -1, whole_minus_one,
     0},
    {"R9223372036854775807\r", 25.4, "", true, INT64_MAX, 9223372036854775807 * 25.4, 0, -1, whole_minus_one,
     0},
};

class range_reading_parse : public ::testing::TestWithParam<parse_case> {};

TEST_P(range_reading_parse, gives_the_fields_of_its_line_kind) {
    const parse_case& c = GetParam();
    // The phase and part number are stored as given; the part number may be omitted, as the later
    // tests do.
    const range_reading r(c.text, "Freerun", c.unit_ratio, c.part_number);
    EXPECT_EQ(r.parsing_succeeded, c.succeeds);
    EXPECT_EQ(r.raw_range, c.raw_range);
    EXPECT_EQ(r.best_guess_range, c.best_guess_range);
    EXPECT_EQ(r.teach_confidence, c.teach_confidence);
    EXPECT_EQ(r.debug_range, c.debug_range);
    EXPECT_EQ(r.temperature, c.temperature);
    EXPECT_EQ(r.best_guess_strength, c.best_guess_strength);
    // raw_data keeps the input text unchanged, on success and on failure alike.
    EXPECT_EQ(r.raw_data, c.text);
    EXPECT_EQ(r.part_number, c.part_number);
    EXPECT_EQ(r.test_phase, "Freerun");
}

INSTANTIATE_TEST_SUITE_P(line_kinds, range_reading_parse, ::testing::ValuesIn(parse_cases));

// Both ranges of a two-range line are scaled by the ratio, and each keeps its own confidence.
TEST(range_reading, two_range_line_converts_both_ranges) {
    const range_reading r("R1234 C50 r0300 c80\r", "Freerun", 25.4);
    EXPECT_EQ(r.lr_range, number_value(1234 * 25.4));
    EXPECT_EQ(r.sr_range, number_value(300 * 25.4));
    EXPECT_EQ(r.lr_confidence, 50);
    EXPECT_EQ(r.sr_confidence, 80);
}

// A single-range line reports long-range confidence 1 and a short range that stays a whole zero
// even under a fractional ratio.
TEST(range_reading, single_range_kinds_keep_a_whole_zero_second_range) {
    const range_reading r("R1234\r", "Freerun", 25.4);
    EXPECT_EQ(r.sr_range, number_value(int64_t{0}));
    EXPECT_EQ(r.lr_confidence, 1);
    EXPECT_EQ(r.sr_confidence, 0);
}

// The lidar strength goes to the long range; the short range gets none.
TEST(range_reading, lidar_text_keeps_its_strength) {
    const range_reading r("L01234567", "Freerun", int64_t{10}, "KD0214");
    EXPECT_EQ(r.lr_strength, 4567);
    EXPECT_EQ(r.sr_strength, 0);
    EXPECT_EQ(r.lr_range, number_value(int64_t{1230}));
}

// Only the final confidence is malformed, yet every range, confidence and strength is zeroed
// rather than left from the earlier fields.
TEST(range_reading, failure_values_zero_every_number) {
    const range_reading r("R1234 C50 r0300 c8x\r", "Freerun", int64_t{10});
    EXPECT_FALSE(r.parsing_succeeded);
    EXPECT_EQ(r.lr_range, number_value(int64_t{0}));
    EXPECT_EQ(r.sr_range, number_value(int64_t{0}));
    EXPECT_EQ(r.lr_confidence, 0);
    EXPECT_EQ(r.sr_confidence, 0);
    EXPECT_EQ(r.lr_strength, 0);
}

}  // namespace
}  // namespace halvenmark
