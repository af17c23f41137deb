/*
 * Checks number_text, which prints an int64_t without a decimal point but always gives a double a
 * point or an exponent. It also checks round_decimals, which rounds a double to a count of
 * decimals on its exact binary value, with exact ties going to even. Doubles print with the fewest
 * digits that read back to the same value, as 0.1 + 0.2 shows.
 */
#include "number_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace halvenmark {
namespace {

struct text_case {
    number_value value;
    std::string expected;
};

TEST(number_text, whole_and_fractional_print_differently) {
    const text_case cases[] = {
        {int64_t{1234}, "1234"},
        {1234.0, "1234.0"},
        {123.0, "123.0"},
        {48.58, "48.58"},
        {304.8, "304.8"},
        {45322.5, "45322.5"},
        {45322.0, "45322.0"},
        {int64_t{-7}, "-7"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1234 * 25.4, "31343.6"},
        {6477.0, "6477.0"},
        {0.0, "0.0"},
        {1e16, "1e+16"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {-2.5, "-2.5"},
        {123456789.125, "123456789.125"},
    };
    // Doubles switch to exponent form at large and small magnitudes: 1e16 prints as "1e+16",
    // 0.00001 as "1e-05", while 0.0001 stays plain.
    for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.expected);
}

TEST(number_text, rounding_ties_to_even_on_the_exact_double) {
    struct round_case {
        double value;
        int decimals;
        std::string expected;
    };
    // Only true binary ties go to even, as 0.125 and 0.375 show. 2.675 and -1.005 are stored
    // slightly nearer zero, so they round towards it. A result that lands on a whole value keeps
    // ".0", as in 60.0 and 45322.0.
    const round_case cases[] = {
        {0.125, 2, "0.12"},  // exact tie, to even
        {0.375, 2, "0.38"},  // exact tie, to even
        {2.675, 2, "2.67"},  // the double lies below 2.675
        {589.0486225480862, 2, "589.05"},
        {353.4291735288517, 2, "353.43"},
        {60.0, 2, "60.0"},
        {39.37007874015748, 2, "39.37"},
        {45322.499999, 5, "45322.5"},
        {45322.0, 5, "45322.0"},
        {-1.005, 2, "-1.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(number_text(round_decimals(c.value, c.decimals)), c.expected) << c.value;
}

TEST(number_text, rounding_keeps_a_whole_number_whole) {
    // An int64_t passes through rounding unchanged and stays whole, so no ".0" appears.
    EXPECT_EQ(number_text(round_decimals(number_value{int64_t{1234}}, 2)), "1234");
    EXPECT_EQ(number_text(round_decimals(number_value{304.8}, 2)), "304.8");
}

}  // namespace
}  // namespace halvenmark
