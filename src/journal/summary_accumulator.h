#pragma once

#include <array>
#include <cstdint>

#include "reading_bucket.h"
#include "summary_table.h"

namespace halvenmark {

// The open bucket of every level of one session while its readings come in, in the order
// they are journalled: a bucket is written once it is full, the open ones whenever asked
// (at each commit, so that the summaries always match what is committed). A reading goes
// into the finest level alone; a full bucket into the open one above, so that a reading
// costs little more than one bucket's sums.
class summary_accumulator {
public:
    // Goes on with `session`'s summaries from its reading number `ordinal` on, taking up the
    // open buckets as `table` holds them: removal may have trimmed them meanwhile.
    void start(summary_table& table, int64_t session, int64_t ordinal);
    void add(summary_table& table, const summary_reading& reading);
    // Writes the open buckets that took readings since the last call.
    void save(summary_table& table);
    int64_t ordinal() const { return ordinal_; }

private:
    int64_t session_ = 0;
    int64_t ordinal_ = 0;  // the number of the next reading
    bool added_ = false;   // since the last save
    // Level 0: the readings of its open bucket; each level above: its open bucket's full
    // children, without the open child.
    std::array<reading_bucket, summary_levels> open_;
};

}  // namespace halvenmark
