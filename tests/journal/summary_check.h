#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lidar_brightness.h"
#include "summary_table.h"

namespace halvenmark::testing {

// The sum of the squares of the ranges' differences from their mean, counted the plain way.
inline double spread_of(const std::vector<summary_reading>& readings, size_t first, size_t after) {
    double sum = 0;
    for (size_t i = first; i < after; ++i) sum += readings[i].range_mm;
    const double mean = sum / static_cast<double>(after - first);
    double spread = 0;
    for (size_t i = first; i < after; ++i)
        spread += (readings[i].range_mm - mean) * (readings[i].range_mm - mean);
    return spread;
}

// Checks every summary of `session` at every level against its readings counted one by one:
// the buckets of a level follow each other without gaps, together hold each reading once,
// all but the first and last are full, and each one's count, minimum, maximum, sum and spread
// are those of the readings between its first and last line.
inline void expect_summaries_match_readings(const std::string& path, int64_t session) {
    SCOPED_TRACE("session " + std::to_string(session));
    sqlite_db db(path, sqlite_db::mode::read_only);
    summary_table table(db, "main");
    sqlite_statement rows(
        db,
        "SELECT id, time + recorded_after, range_mm, line FROM lines WHERE session = ? AND range_mm "
        "IS NOT NULL ORDER BY id");
    rows.bind(1, session);
    std::vector<summary_reading> readings;
    while (rows.step()) {
        summary_reading reading{rows.whole(0), rows.real(1), rows.real(2), {}};
        if (table.session(session)->lidar)
            if (const std::optional<int64_t> brightness = brightness_in(rows.text(3)))
                reading.brightness = static_cast<double>(*brightness);
        readings.push_back(reading);
    }
    for (int level = 0; level < summary_levels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        std::vector<reading_bucket> buckets;
        if (const auto bounds = table.bounds(session, level))
            table.range(session, level, bounds->first, bounds->second, buckets);
        size_t at = 0;
        for (size_t i = 0; i < buckets.size(); ++i) {
            const reading_bucket& bucket = buckets[i];
            if (i > 0) EXPECT_EQ(bucket.index, buckets[i - 1].index + 1);
            ASSERT_LT(at, readings.size());
            EXPECT_EQ(readings[at].line, bucket.first_line);
            reading_bucket counted;
            for (; at < readings.size() && readings[at].line <= bucket.last_line; ++at)
                counted.add(readings[at]);
            EXPECT_EQ(bucket.count(), counted.count());
            EXPECT_EQ(bucket.range.min, counted.range.min);
            EXPECT_EQ(bucket.range.max, counted.range.max);
            EXPECT_DOUBLE_EQ(bucket.range.sum, counted.range.sum);
            EXPECT_NEAR(bucket.range.m2, spread_of(readings, at - counted.count(), at),
                        1e-6 * (1 + counted.range.m2));
            EXPECT_EQ(bucket.last_line, counted.last_line);
            EXPECT_EQ(bucket.first_time, counted.first_time);
            EXPECT_EQ(bucket.last_time, counted.last_time);
            EXPECT_EQ(bucket.brightness.count, counted.brightness.count);
            EXPECT_EQ(bucket.brightness.min, counted.brightness.min);
            EXPECT_EQ(bucket.brightness.max, counted.brightness.max);
            if (i > 0 && i + 1 < buckets.size()) EXPECT_EQ(bucket.count(), bucket_readings(level));
        }
        EXPECT_EQ(at, readings.size());
    }
}

}  // namespace halvenmark::testing
