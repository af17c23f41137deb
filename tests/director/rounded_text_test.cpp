/*
 * Checks that rounded_text writes the same text as number_text(round_decimals(...)), on fixed edge
 * values and on 50000 random ones. Also checks that stream_log keeps lines whole across its
 * blocks, and that reading_record keeps whole and fractional numbers apart within 32 bytes.
 */
#include "rounded_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "number_text.h"
#include "recording_log.h"

namespace halvenmark {
namespace {

// rounded_text writes into the buffer and returns the end pointer, which bounds the resulting
// string.
std::string quick(double value, int decimals) {
    char out[64];
    return std::string(out, rounded_text(out, value, decimals));
}

TEST(rounded_text, agrees_with_the_general_number_text) {
    const double fixed_cases[] = {
        0.0,  -0.0,   0.125,   2.675,           48.5826771653543, 100.0,   1e12,
        1e17, -0.001, 0.005,   1.005,           45322.541666666,  45322.0, 6477.0 / 25.4,
        1e-7, 123.45, 0.00001, 99999999999.999, 1234567890123.45};
    // Each fixed value is checked at 0, 2 and 5 decimals.
    for (double v : fixed_cases)
        for (int decimals : {0, 2, 5})
            EXPECT_EQ(quick(v, decimals), number_text(round_decimals(v, decimals))) << v;

    // The fixed seed 7 gives the same values every run. Magnitudes range from 1e-6 to 1e14 with a
    // random sign, and every third value uses 5 decimals instead of 2.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> magnitude(-6, 14);
    for (int i = 0; i < 50000; ++i) {
        const double v = std::pow(10.0, magnitude(random)) * (random() % 2 ? 1 : -1);
        const int decimals = (i % 3 == 0) ? 5 : 2;
        // ASSERT stops at the first mismatch, so one bad case does not print thousands of
        // failures.
        ASSERT_EQ(quick(v, decimals), number_text(round_decimals(v, decimals))) << v;
    }
}

// Lines of length 0 to 96, one of 200000 characters, an empty line and one ending in '\r' must all
// come back byte for byte, each with its own time.
TEST(stream_log, keeps_every_line_whole_across_blocks) {
    stream_log log;
    std::vector<std::string> lines;
    for (int i = 0; i < 5000; ++i)
        lines.push_back(std::string(static_cast<size_t>(i % 97), char('a' + i % 26)));
    lines.push_back(std::string(200000, 'z'));  // longer than a block
    lines.push_back("");
    lines.push_back("R1234\r");
    for (size_t i = 0; i < lines.size(); ++i) log.append(static_cast<double>(i), lines[i]);
    ASSERT_EQ(log.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(log[i].data, lines[i]) << i;
        EXPECT_EQ(log[i].time, static_cast<double>(i));
    }
    log.clear();
    EXPECT_TRUE(log.empty());
}

TEST(reading_record, whole_and_fractional_numbers_stay_distinct) {
    auto record = reading_record::make(1.5, int64_t{1234}, 0.0);
    EXPECT_EQ(record.range_value(), number_value(int64_t{1234}));
    EXPECT_EQ(record.volume_value(), number_value(0.0));
    // The record must fit in 32 bytes.
    EXPECT_LE(sizeof(reading_record), 32u);
}

}  // namespace
}  // namespace halvenmark
