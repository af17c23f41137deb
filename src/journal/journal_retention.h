#pragma once

#include <cstdint>

#include "sqlite_db.h"

namespace halvenmark {

// How much of the past the journal keeps.
struct journal_limits {
    uint64_t max_bytes = uint64_t{1} << 30;  // 1 GiB
    double max_age_days = 90;
};

// Removes whole sessions, oldest first, while the journal is larger than the limit or the
// oldest session ended longer ago than the limit; `current_session` is never removed.
// Returns the number of sessions removed.
int64_t apply_retention(sqlite_db& db, const journal_limits& limits, double now, int64_t current_session);

// The bytes the journal's pages take, free pages not counted.
uint64_t journal_used_bytes(sqlite_db& db);

}  // namespace halvenmark
