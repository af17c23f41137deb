#include "summary_accumulator.h"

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
    for (int level = 0; level < summary_levels; ++level) {
        open_[level] = empty_bucket(level, ordinal);
        if (ordinal % bucket_readings(level) != 0)
            if (std::optional<reading_bucket> held = table.get(session, level, open_[level].index))
                open_[level] = *held;
    }
}

void summary_accumulator::add(summary_table& table, const summary_reading& reading) {
    ++ordinal_;
    added_ = true;
    for (int level = 0; level < summary_levels; ++level) {
        reading_bucket& bucket = open_[level];
        bucket.add(reading);
        if (ordinal_ % bucket_readings(level) != 0) continue;
        table.put(session_, bucket);
        bucket = empty_bucket(level, ordinal_);
    }
}

void summary_accumulator::save(summary_table& table) {
    if (!added_) return;
    for (const reading_bucket& bucket : open_)
        if (!bucket.empty()) table.put(session_, bucket);
    added_ = false;
}

}  // namespace halvenmark
