#pragma once

#include <cstdint>
#include <string>

#include "sqlite_db.h"

namespace halvenmark {

// How much of the past the journal keeps.
struct journal_limits {
    uint64_t max_bytes = uint64_t{1} << 30;  // 1 GiB
    double max_age_days = 90;

    // Below these a limit is a slip (a unit forgotten), not a wish to keep nothing.
    static constexpr uint64_t least_bytes = uint64_t{1} << 20;
    static constexpr double least_age_days = 1;
    // "1024 MiB and 90 days", for the lines that say what was removed.
    std::string text() const;
    // The oldest moment whose lines are kept at `now`.
    double oldest_kept(double now) const;
};

// The bytes the journal's pages take, free pages not counted.
uint64_t journal_used_bytes(sqlite_db& db);

}  // namespace halvenmark
