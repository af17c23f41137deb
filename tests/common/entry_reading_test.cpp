/*
 * Tests read_whole_number and read_number, which each return a value or an error text. Whole
 * numbers take surrounding whitespace and one sign, but no fraction, exponent, hex or inner space,
 * and a value too large for int64_t is refused. Decimal numbers also take fractions and exponents
 * but refuse inf, nan, hex floats and commas. Values past a double's range are not refused: they
 * read as infinity or as a zero with the input's sign.
 */
#include "entry_reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace halvenmark {
namespace {

TEST(entry_reading, whole_numbers) {
    struct whole_case {
        const char* text;
        std::optional<int64_t> expected;
    };
    const whole_case cases[] = {
        {"3000", 3000},
        {"  -12 ", -12},
        {"+5", 5},
        {"0", 0},
        {"\t42\n", 42},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"2700.5", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"- 3", std::nullopt},
        {"+", std::nullopt},
        {"12 34", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        auto read = read_whole_number(c.text);
        EXPECT_EQ(read.value, c.expected) << "'" << c.text << "'";
        // An error text must appear exactly when no value is read.
        EXPECT_EQ(read.error.empty(), c.expected.has_value()) << c.text;
    }
}

TEST(entry_reading, numbers) {
    struct number_case {
        const char* text;
        std::optional<double> expected;
    };
    const number_case cases[] = {
        {"3000", 3000.0},      {" 2.5 ", 2.5},          {".5", 0.5},
        {"5.", 5.0},           {"1e3", 1000.0},         {"-1.5E-3", -0.0015},
        {"+7", 7.0},           {"", std::nullopt},      {"inf", std::nullopt},
        {"nan", std::nullopt}, {"0x1p3", std::nullopt}, {"1,5", std::nullopt},
        {"e3", std::nullopt},  {"1e", std::nullopt},    {".", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& c : cases) {
        auto read = read_number(c.text);
        EXPECT_EQ(read.value, c.expected) << "'" << c.text << "'";
        // Only failures are checked for an error text here; a success is not checked for an empty
        // one.
        if (!c.expected) {
            EXPECT_FALSE(read.error.empty());
        }
    }
}

// Found by fuzzing: a number below the smallest double written without an exponent read as
// infinity, and a huge mantissa with a negative exponent as zero.
TEST(entry_reading, numbers_beyond_a_double_read_as_infinity_or_zero_by_their_size) {
    // tiny is 0. followed by 400 zeros and a 1, about 1e-401, below the smallest double. huge is 1
    // with 500 zeros, 1e500, above the largest.
    const std::string tiny = "0." + std::string(400, '0') + "1";
    const std::string huge = "1" + std::string(500, '0');
    struct number_case {
        std::string text;
        double expected;
    };
    // huge with e-100 is still 1e400, so the total size decides the result, not the length of the
    // mantissa or the sign of the exponent.
    const number_case cases[] = {
        {tiny, 0.0},
        {"-" + tiny, -0.0},
        {huge + "e-100", std::numeric_limits<double>::infinity()},
        {"-" + huge + ".5e-150", -std::numeric_limits<double>::infinity()},
        {huge, std::numeric_limits<double>::infinity()},
        {"1e-400", 0.0},
        {"0.001e-400", 0.0},
        {"1e400", std::numeric_limits<double>::infinity()},
        {"1e99999999999999999999", std::numeric_limits<double>::infinity()},
        {"1e-99999999999999999999", 0.0},
    };
    for (const auto& c : cases) {
        auto read = read_number(c.text);
        ASSERT_TRUE(read.value.has_value()) << c.text.substr(0, 30);
        EXPECT_EQ(*read.value, c.expected) << c.text.substr(0, 30);
        // signbit tells -0.0 from 0.0, which compare equal, so the sign of a zero is checked
        // separately.
        EXPECT_EQ(std::signbit(*read.value), std::signbit(c.expected)) << c.text.substr(0, 30);
    }
}

}  // namespace
}  // namespace halvenmark
