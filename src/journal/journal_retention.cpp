#include "journal_retention.h"

#include <sqlite3.h>

#include <sstream>

namespace halvenmark {

namespace {

constexpr double seconds_per_day = 86400;

struct removable_session {
    int64_t id;
    double last_seen;  // when it ended, or its last line when unfinished
};

// Oldest first, without those that must stay.
std::vector<removable_session> removable_sessions(sqlite_db& db, int64_t current_session,
                                                  const session_locks& locks) {
    sqlite_statement rows(db,
                          "SELECT id, coalesce(ended, last_time, started), ended IS NULL FROM sessions "
                          "WHERE id <> ? ORDER BY id");
    rows.bind(1, current_session);
    std::vector<removable_session> found;
    while (rows.step()) {
        const int64_t id = rows.whole(0);
        if (rows.whole(2) != 0 && locks.held_elsewhere(id)) continue;
        found.push_back({id, rows.real(1)});
    }
    return found;
}

void remove_session(sqlite_db& db, int64_t id) {
    // A session's lines lie between its first and last line id, mixed at most with those of
    // another program writing the same journal at the same time.
    sqlite_statement lines(
        db,
        "DELETE FROM lines WHERE id BETWEEN (SELECT first_line FROM sessions WHERE id = ?1) "
        "AND (SELECT last_line FROM sessions WHERE id = ?1) AND session = ?1");
    lines.bind(1, id).run();
    for (const char* sql :
         {"DELETE FROM unit_changes WHERE session = ?", "DELETE FROM tank_changes WHERE session = ?",
          "DELETE FROM sessions WHERE id = ?"}) {
        sqlite_statement statement(db, sql);
        statement.bind(1, id).run();
    }
}

}  // namespace

std::string journal_limits::text() const {
    std::ostringstream text;
    text << (max_bytes >> 20) << " MiB and " << max_age_days << " days";
    return text.str();
}

double journal_limits::oldest_kept(double now) const { return now - max_age_days * seconds_per_day; }

uint64_t journal_used_bytes(sqlite_db& db) {
    const int64_t pages = db.query_whole("PRAGMA page_count") - db.query_whole("PRAGMA freelist_count");
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(db.query_whole("PRAGMA page_size"));
}

std::vector<int64_t> apply_retention(sqlite_db& db, const journal_limits& limits, double now,
                                     int64_t current_session, const session_locks& locks) {
    const double oldest_kept = limits.oldest_kept(now);
    std::vector<int64_t> removed;
    db.exec("BEGIN IMMEDIATE");
    try {
        for (const removable_session& oldest : removable_sessions(db, current_session, locks)) {
            if (oldest.last_seen >= oldest_kept && journal_used_bytes(db) <= limits.max_bytes) break;
            remove_session(db, oldest.id);
            removed.push_back(oldest.id);
        }
        db.exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // The freed pages go back to the file system, so the file itself shrinks.
    if (!removed.empty()) db.exec("PRAGMA incremental_vacuum");
    return removed;
}

}  // namespace halvenmark
