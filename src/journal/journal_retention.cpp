/*
 * Turns the limits into text and an age cutoff, and measures the bytes that removal compares with
 * max_bytes.
 */
#include "journal_retention.h"

#include <sstream>

namespace halvenmark {

namespace {

constexpr double seconds_per_day = 86400;

}  // namespace

std::string journal_limits::text() const {
    std::ostringstream text;
    text << (max_bytes >> 20) << " MiB and " << max_age_days << " days";
    return text.str();
}

// With 90 days, the cutoff is now minus 7,776,000 seconds.
double journal_limits::oldest_kept(double now) const { return now - max_age_days * seconds_per_day; }

uint64_t journal_used_bytes(sqlite_db& db) {
    // Free pages are left out, so pages still waiting to be vacuumed do not make the file count as
    // too large.
    const int64_t pages = db.query_whole("PRAGMA page_count") - db.query_whole("PRAGMA freelist_count");
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(db.query_whole("PRAGMA page_size"));
}

}  // namespace halvenmark
