// The reduction of a line to the pixel columns of the plot: a line with few points is drawn as
// given, a dense one keeps every column's extremes in the order the line reached them, and
// summaries of buckets reduce as the readings they stand for.
#include "line_graph_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

namespace halvenmark::UIElements {
namespace {

using points = std::vector<chart_point>;

// Builds the column grid from the view and column count and returns a fresh vector, so each case
// compares whole results by value.
points reduced(const std::vector<double>& x, const std::vector<double>& y, axis_range view, int columns) {
    points out;
    reduce_to_columns(x, y, {view, columns}, out);
    return out;
}

TEST(line_graph_columns, reduction_table) {
    // Each case is one rule of the reduction. For the dense case, view 0..2 over 2 columns makes
    // each column 1 wide, so the five points at x 0 to 0.4 share column 0: its high 9 at 0.1 comes
    // before its low 1 at 0.3, so they are kept in that order, and 1.5 is alone in column 1 and
    // kept as given.
    const struct {
        const char* name;
        std::vector<double> x, y;
        axis_range view;
        int columns;
        points expected;
    } cases[] = {
        {"fewer points than columns: as given",
         {0, 1, 2, 3},
         {5, 7, 6, 8},
         {0, 4},
         100,
         {{0, 5}, {1, 7}, {2, 6}, {3, 8}}},
        {"two points in a column: both, as given",
         {0, 0.5, 1, 1.5},
         {5, 5, 9, 1},
         {0, 4},
         4,
         {{0, 5}, {0.5, 5}, {1, 9}, {1.5, 1}}},
        {"a dense column: its high, then its low, as reached",
         {0, 0.1, 0.2, 0.3, 0.4, 1.5},
         {5, 9, 3, 1, 7, 4},
         {0, 2},
         2,
         {{0.1, 9}, {0.3, 1}, {1.5, 4}}},
        {"a dense column reached low first", {0, 0.1, 0.2}, {1, 4, 9}, {0, 1}, 1, {{0, 1}, {0.2, 9}}},
        {"a flat dense column: one point", {0, 0.1, 0.2}, {4, 4, 4}, {0, 1}, 1, {{0, 4}}},
        {"the upper end of the view belongs to the last column",
         {0.9, 0.95, 1.0},
         {3, 8, 2},
         {0, 1},
         2,
         {{0.95, 8}, {1.0, 2}}},
        {"beside the view: the first and last point of each run",
         {-3, -2, -1, 0.5, 2, 3, 4},
         {1, 50, 2, 6, 7, 60, 8},
         {0, 1},
         10,
         {{-3, 1}, {-1, 2}, {0.5, 6}, {2, 7}, {4, 8}}},
        {"empty", {}, {}, {0, 1}, 10, {}},
        {"unequal lengths: the pairs there are", {0, 1, 2}, {5, 6}, {0, 4}, 100, {{0, 5}, {1, 6}}},
    };
    // In the upper-end case, x 1.0 would fall one column past the last, but it counts in column 1
    // (0.5 to 1) with 0.9 and 0.95. Beside the view, the runs -3..-1 and 2..4 keep only their end
    // points, so the spikes 50 and 60 inside them are dropped.
    for (const auto& c : cases) {
        // Labels any failure with the case's name.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reduced(c.x, c.y, c.view, c.columns), c.expected);
    }
}

// Every column's lowest and highest reading survive, and a column keeps two points at most.
TEST(line_graph_columns, a_million_noisy_readings_keep_every_columns_extremes) {
    // A million readings over 997 columns puts about a thousand readings in each column, so every
    // column is dense.
    constexpr int count = 1'000'000, columns = 997;
    // The fixed seed gives the same readings on every run.
    std::mt19937 random(7);
    std::normal_distribution<double> noise(1500, 40);
    std::vector<double> x(count), y(count);
    for (int i = 0; i < count; ++i) {
        // x runs from 1 to count, exactly the view set below.
        x[i] = i + 1;
        y[i] = std::round(noise(random));
    }
    // Index 123'456 has x 123'457, the point looked for at the end.
    y[123'456] = 9000;  // one spike among them
    const axis_range view{1, count};
    const points out = reduced(x, y, view, columns);

    // Maps an x to its column the way the reduction is expected to: offset times columns per unit,
    // truncated, with the upper end clamped. For v = count, 999999 × 997 / 999999 = 997, clamped
    // to 996.
    const auto column_of = [&](double v) {
        return std::min(columns - 1,
                        static_cast<int>((v - view.lower) * (columns / (view.upper - view.lower))));
    };
    std::map<int, std::pair<double, double>> expected, kept;
    std::map<int, int> kept_count;
    // Widens a column's low and high by v; the first value seen in a column seeds both.
    const auto note = [](std::map<int, std::pair<double, double>>& extremes, int column, double v) {
        auto [it, first] = extremes.try_emplace(column, v, v);
        it->second = {std::min(it->second.first, v), std::max(it->second.second, v)};
    };
    for (int i = 0; i < count; ++i) note(expected, column_of(x[i]), y[i]);
    for (const chart_point& p : out) {
        note(kept, column_of(p.x), p.y);
        ++kept_count[column_of(p.x)];
    }
    // Equal maps mean every column of the input is present in the output, with the same lowest and
    // highest reading.
    EXPECT_EQ(kept, expected);
    for (const auto& [column, n] : kept_count) EXPECT_LE(n, 2) << "column " << column;
    // The spike has to survive as the exact point, not only as a column's high.
    EXPECT_NE(std::find(out.begin(), out.end(), chart_point{123'457, 9000}), out.end());
}

TEST(line_graph_columns, buckets_reduce_as_their_low_and_high_readings) {
    // Buckets of x, low and high. Over 0..4 in 2 columns, the buckets at 0.5 and 1.5 share column
    // 0: high 20 comes first, then low 5. The bucket at 2.5 is alone in column 1 and keeps both
    // readings. The bucket at 9 lies beyond the view and keeps its two readings as the ends of its
    // run.
    const std::vector<value_bucket> buckets{{0.5, 10, 20}, {1.5, 5, 15}, {2.5, 12, 30}, {9, 1, 2}};
    std::vector<double> x, y;
    // Spreads each bucket into two readings at its x, low then high, so the bucket overload can be
    // checked against the plain one.
    for (const value_bucket& b : buckets) {
        x.insert(x.end(), {b.x, b.x});
        y.insert(y.end(), {b.low, b.high});
    }
    const column_grid grid{{0, 4}, 2};
    points from_buckets;
    reduce_to_columns(buckets, grid, from_buckets);
    EXPECT_EQ(from_buckets, reduced(x, y, grid.x_view, grid.columns));
    EXPECT_EQ(from_buckets, (points{{0.5, 20}, {1.5, 5}, {2.5, 12}, {2.5, 30}, {9, 1}, {9, 2}}));
}

}  // namespace
}  // namespace halvenmark::UIElements
