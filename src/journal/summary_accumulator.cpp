/*
 * Tracks the open bucket of each summary level for one session as its readings arrive in order.
 * add fills level 0 and, whenever a bucket fills, writes it, merges it upward and opens the next.
 * start rebuilds this state from the stored rows, and save writes the partial buckets.
 */
#include "summary_accumulator.h"

#include <vector>

namespace halvenmark {

namespace {

reading_bucket empty_bucket(int level, int64_t ordinal) {
    reading_bucket bucket;
    bucket.level = level;
    bucket.index = ordinal / bucket_readings(level);
    return bucket;
}

}  // namespace

void summary_accumulator::start(summary_table& table, int64_t session, int64_t ordinal) {
    session_ = session;
    ordinal_ = ordinal;
    added_ = false;
    open_[0] = empty_bucket(0, ordinal);
    // Partway through a bucket, level 0's stored row holds just the readings before `ordinal`, so
    // it is taken up as it stands.
    if (ordinal % bucket_readings(0) != 0)
        if (std::optional<reading_bucket> held = table.get(session, 0, open_[0].index)) open_[0] = *held;
    for (int level = 1; level < summary_levels; ++level) {
        open_[level] = empty_bucket(level, ordinal);
        const int64_t first_child = open_[level].index * summary_level_ratio;
        const int64_t open_child = ordinal / bucket_readings(level - 1);
        // At a level's first child there are no full children yet; otherwise the stored ones
        // before the open child are merged in.
        if (open_child == first_child) continue;
        std::vector<reading_bucket> children;
        table.range(session, level - 1, first_child, open_child - 1, children);
        for (const reading_bucket& child : children) open_[level].merge(child);
    }
}

void summary_accumulator::add(summary_table& table, const summary_reading& reading) {
    ++ordinal_;
    added_ = true;
    open_[0].add(reading);
    // Stops at the first level whose bucket `ordinal_` does not fill.
    for (int level = 0; level < summary_levels && ordinal_ % bucket_readings(level) == 0; ++level) {
        table.put(session_, open_[level]);
        if (level + 1 < summary_levels) open_[level + 1].merge(open_[level]);
        open_[level] = empty_bucket(level, ordinal_);
    }
}

void summary_accumulator::save(summary_table& table) {
    if (!added_) return;
    // Each open bucket with its open child, which holds its own open child, and so on.
    reading_bucket open_child;
    for (const reading_bucket& full_children : open_) {
        reading_bucket bucket = full_children;
        bucket.merge(open_child);
        if (!bucket.empty()) table.put(session_, bucket);
        open_child = bucket;
    }
    added_ = false;
}

}  // namespace halvenmark
