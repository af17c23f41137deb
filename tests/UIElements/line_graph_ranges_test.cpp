/*
 * Checks the axis ranges worked out from readings: the primary and secondary y ranges and the x
 * range shared by both series, through worked cases that include empty, single and flat input. A
 * further check shows that a thousand readings leave the marker's x of −10 left of the x range.
 */
#include "line_graph_ranges.h"

#include <gtest/gtest.h>

#include <numeric>

namespace halvenmark::UIElements {
namespace {

// Whole numbers from first to last inclusive, so from_to(1, 50) gives 50 values.
std::vector<double> from_to(double first, double last) {
    std::vector<double> values(static_cast<std::size_t>(last - first + 1));
    std::iota(values.begin(), values.end(), first);
    return values;
}

TEST(line_graph_ranges, worked_ranges) {
    const struct {
        const char* name;
        axis_range actual, expected;
    } cases[] = {
        {"primary all 500", primary_y_range({500, 500, 500}), {490, 510}},
        {"primary 0 to 50", primary_y_range(from_to(0, 50)), {0, 60}},
        {"primary 100 to 300", primary_y_range({100, 300, 200}), {80, 320}},
        {"primary placeholder", primary_y_range({0}), {0, 10}},
        {"primary empty", primary_y_range({}), {0, 1}},
        {"secondary 0 to 500", secondary_y_range({0, 500}), {0, 600}},
        {"secondary single", secondary_y_range({456}), {356, 556}},
        {"secondary empty", secondary_y_range({}), {0, 1}},
        {"x 1 to 50", shared_x_range(from_to(1, 50), {}), {0, 51}},
        {"x single 7", shared_x_range({7}, {}), {6, 8}},
        {"x empty", shared_x_range({}, {}), {0, 1}},
        {"x from both series", shared_x_range({5, 6}, {1, 50}), {0, 51}},
        {"x only secondary", shared_x_range({}, {7}), {6, 8}},
    };
    // Each bound is compared on its own, and the case's name is attached to any failure.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.actual.lower, c.expected.lower) << c.name;
        EXPECT_DOUBLE_EQ(c.actual.upper, c.expected.upper) << c.name;
    }
}

TEST(line_graph_ranges, thousand_readings_keep_the_marker_at_minus_ten_out_of_sight) {
    // For 1 to 1000 the range runs from −8.99 to 1009.99.
    const axis_range x = shared_x_range(from_to(1, 1000), {});
    EXPECT_NEAR(x.lower, -8.99, 1e-9);
    EXPECT_NEAR(x.upper, 1009.99, 1e-9);
    EXPECT_LT(-10, x.lower);
}

}  // namespace
}  // namespace halvenmark::UIElements
