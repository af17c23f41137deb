#pragma once

#include <cstdint>
#include <optional>

namespace halvenmark {

// A session's readings are summarised in buckets of consecutive readings (in the order they
// were journalled) at a few levels: a bucket of level 0 holds 32 readings, one of each level
// above holds 8 of the level below. A session's n-th reading (from 0) lies in bucket
// n / bucket_readings(level) of each level, so a bucket's children are known by number.
inline constexpr int summary_levels = 9;
inline constexpr int top_summary_level = summary_levels - 1;
inline constexpr int64_t summary_level_ratio = 8;

constexpr int64_t bucket_readings(int level) {
    int64_t readings = 32;
    for (int i = 0; i < level; ++i) readings *= summary_level_ratio;
    return readings;
}

// The count, minimum, maximum and sum of some values, and the sum of the squares of their
// differences from their mean, from which their standard deviation follows. Kept as it is
// rather than as a sum of squares, which would lose the spread of values far from zero.
struct value_summary {
    int64_t count = 0;
    double min = 0;
    double max = 0;
    double sum = 0;
    double m2 = 0;

    void add(double value);
    void merge(const value_summary& other);
};

// One accepted reading as its summaries take it.
struct summary_reading {
    int64_t line = 0;  // the id of its line
    double time = 0;   // the reading's time: its line's time plus recorded_after
    double range_mm = 0;
    std::optional<double> brightness;  // the lidar's
};

struct reading_bucket {
    int level = 0;
    int64_t index = 0;
    int64_t first_line = 0;  // the lines of its first and last reading
    int64_t last_line = 0;
    double first_time = 0;  // its earliest and latest reading's time
    double last_time = 0;
    value_summary range;  // in millimetres; its count is the bucket's
    value_summary brightness;

    int64_t count() const { return range.count; }
    bool empty() const { return range.count == 0; }
    void add(const summary_reading& reading);
    // Takes in a bucket of the level below, or the same bucket's other part.
    void merge(const reading_bucket& other);
    // The time its readings take at their own pace: its span and one interval more, so that
    // full buckets of readings `s` seconds apart are count * s wide, side by side.
    double pace_width() const;
};

}  // namespace halvenmark
