#include "entry_reading.h"

#include <gtest/gtest.h>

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
        if (!c.expected) {
            EXPECT_FALSE(read.error.empty());
        }
    }
}

}  // namespace
}  // namespace halvenmark
