#include "summary_trim.h"

#include <vector>

namespace halvenmark {

namespace {

reading_bucket remade(summary_table& table, line_readings& readings, const summarised_session& session,
                      const reading_bucket& cut, int64_t through) {
    reading_bucket bucket;
    bucket.level = cut.level;
    bucket.index = cut.index;
    if (cut.level == 0) {
        readings.each(session, through + 1, cut.last_line, [&](const summary_reading& r) { bucket.add(r); });
        return bucket;
    }
    std::vector<reading_bucket> children;
    const int64_t first_child = cut.index * summary_level_ratio;
    table.range(session.id, cut.level - 1, first_child, first_child + summary_level_ratio - 1, children);
    for (const reading_bucket& child : children) bucket.merge(child);
    return bucket;
}

}  // namespace

void trim_summaries(summary_table& table, line_readings& readings, const summarised_session& session,
                    int64_t through) {
    // From the finest level up: a straddling bucket is made from its children, trimmed before it.
    for (int level = 0; level < summary_levels; ++level) {
        const std::optional<reading_bucket> left = table.erase_through(session.id, level, through);
        if (!left || left->first_line > through) continue;
        const reading_bucket bucket = remade(table, readings, session, *left, through);
        // Lines deleted behind the journal's back may leave nothing of it.
        if (bucket.empty())
            table.erase_through(session.id, level, left->last_line);
        else
            table.put(session.id, bucket);
    }
}

}  // namespace halvenmark
