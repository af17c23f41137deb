#pragma once

#include <cstdint>
#include <deque>

#include "session_locks.h"
#include "sqlite_db.h"
#include "summary_build.h"
#include "summary_table.h"

namespace halvenmark {

// What a journal of an older form, or one that another program changed, lacks of this
// program's own: the index of readings by time, and the summaries of sessions that lack them
// or no longer match their readings. Added on the journal's thread between batches: the
// index in one long step, the summaries in steps of a bounded number of lines.
class journal_catch_up {
public:
    // Looks for what is missing. Sessions that another running program writes are left to it.
    journal_catch_up(sqlite_db& db, const session_locks& locks);
    // Lines of a session summarised in one step: some 50 ms of a busy machine's time.
    static constexpr int64_t step_lines = 32768;

    bool done() const { return !index_missing_ && sessions_.empty(); }
    void step();

private:
    sqlite_db& db_;
    bool index_missing_;
    summary_table summaries_;
    summary_builder builder_;
    std::deque<int64_t> sessions_;  // oldest first
};

}  // namespace halvenmark
