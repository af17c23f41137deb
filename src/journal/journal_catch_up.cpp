/*
 * Finds at construction what the journal lacks: the readings index, and the sessions whose
 * summaries the builder does not report ready. Each step does one piece of work: the whole index
 * first, then one bounded slice of the oldest pending session, dropping it once the builder
 * reports done.
 */
#include "journal_catch_up.h"

#include "journal_schema.h"

namespace halvenmark {

journal_catch_up::journal_catch_up(sqlite_db& db, const session_locks& locks)
    : db_(db), index_missing_(!has_readings_index(db)), summaries_(db, "main"), builder_(summaries_) {
    sqlite_statement all(db, "SELECT id, ended IS NULL FROM sessions ORDER BY id");
    while (all.step()) {
        const int64_t session = all.whole(0);
        // Only unfinished sessions that another program holds are skipped; finished sessions are
        // always checked.
        if (all.whole(1) != 0 && locks.held_elsewhere(session)) continue;
        if (!builder_.ready(session)) sessions_.push_back(session);
    }
}

void journal_catch_up::step() {
    if (index_missing_) {
        create_readings_index(db_);
        index_missing_ = false;
        return;
    }
    if (sessions_.empty()) return;
    if (builder_.step(sessions_.front(), step_lines).done) sessions_.pop_front();
}

}  // namespace halvenmark
