#include "journal_retention.h"

#include <sqlite3.h>

namespace halvenmark {

namespace {

constexpr double seconds_per_day = 86400;

struct oldest_session {
    int64_t id;
    double last_seen;  // when it ended, or its last line when unfinished
    bool found;
};

oldest_session find_oldest(sqlite_db& db, int64_t current_session) {
    sqlite_statement oldest(db,
                            "SELECT id, coalesce(ended, last_time, started) FROM sessions WHERE id <> ? "
                            "ORDER BY id LIMIT 1");
    oldest.bind(1, current_session);
    if (!oldest.step()) return {0, 0, false};
    return {oldest.whole(0), oldest.real(1), true};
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

uint64_t journal_used_bytes(sqlite_db& db) {
    const int64_t pages = db.query_whole("PRAGMA page_count") - db.query_whole("PRAGMA freelist_count");
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(db.query_whole("PRAGMA page_size"));
}

int64_t apply_retention(sqlite_db& db, const journal_limits& limits, double now, int64_t current_session) {
    const double oldest_kept = now - limits.max_age_days * seconds_per_day;
    int64_t removed = 0;
    db.exec("BEGIN IMMEDIATE");
    try {
        for (;;) {
            const oldest_session oldest = find_oldest(db, current_session);
            if (!oldest.found) break;
            if (oldest.last_seen >= oldest_kept && journal_used_bytes(db) <= limits.max_bytes) break;
            remove_session(db, oldest.id);
            ++removed;
        }
        db.exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // The freed pages go back to the file system, so the file itself shrinks.
    if (removed > 0) db.exec("PRAGMA incremental_vacuum");
    return removed;
}

}  // namespace halvenmark
