#pragma once

#include <cstdint>
#include <optional>

#include "journal_retention.h"
#include "removal_report.h"
#include "session_locks.h"
#include "sqlite_db.h"
#include "summary_table.h"

namespace halvenmark {

// How much one removal step takes at most: few enough lines and pages that a step ends well
// within the half second a batch may wait (some 60 ms on a busy machine), and that the log it
// writes stays within a few MiB (some 2 MiB).
struct removal_step_size {
    int64_t lines = 16384;
    int64_t pages = 512;
};

// Removes what the limits no longer allow, one bounded step at a time, so that the journal
// writes its batches between the steps and an end waits for one step at most. Each step is a
// transaction of its own, after which the log is copied into the file: a kill between or
// inside steps leaves a sound journal, and the log never holds more than a step.
//
// Oldest first: the oldest session goes when it ended longer ago than the age, or while the
// journal is larger than the size; once begun it goes whole, unless the program ends first
// (its rest goes next time, when the limits still ask for it). When no other session can go,
// the session being written loses its oldest lines while the journal is too large, and those
// older than the age. Never removed: an unfinished session that another running program is
// writing. A session's summaries follow its lines in the same step. Free pages, those that an interrupted
// removal left too, go back to the file system from the end of the file, so that it shrinks.
class journal_removal {
public:
    enum class progress {
        done,        // nothing is left to remove
        more,        // a step was taken
        log_in_use,  // a reader still needs what the log holds: nothing was done, try later
    };

    journal_removal(sqlite_db& db, const journal_limits& limits, removal_step_size size = {});
    // Past the size, the session being written loses this many of its oldest lines at a
    // time (fewer when a step takes fewer): a small journal keeps most of what it holds.
    static constexpr int64_t trim_lines = 8192;

    // One step at `now`; `current_session` is the session this program writes, 0 for none.
    progress step(double now, int64_t current_session, const session_locks& locks);
    // What the steps removed since the last call.
    removal_report take_report();

private:
    struct target {
        int64_t session = 0;
        double older_than = 0;  // only lines older than this go
        int64_t at_most = 0;    // lines in this step
        bool whole = false;     // the session goes once its last line is gone
    };
    struct step_result {
        int64_t session = 0;
        removed_lines removed;
        bool gone = false;
    };

    std::optional<target> next_target(double now, int64_t current_session, const session_locks& locks);
    std::optional<target> oldest_session(double oldest_kept, bool too_large, int64_t current_session,
                                         const session_locks& locks);
    step_result trim(const target& what);

    sqlite_db& db_;
    const journal_limits limits_;
    const removal_step_size size_;
    sqlite_statement sessions_;
    sqlite_statement first_line_time_;
    sqlite_statement line_range_;
    sqlite_statement through_;
    sqlite_statement count_;
    sqlite_statement delete_lines_;
    sqlite_statement next_line_;
    sqlite_statement update_session_;
    sqlite_statement delete_units_;
    sqlite_statement delete_tanks_;
    sqlite_statement delete_session_;
    summary_table summaries_;
    line_readings readings_;
    int64_t going_ = 0;       // the session being removed whole, across steps
    bool log_copied_ = true;  // the last step's log went into the file
    removal_report report_;
};

}  // namespace halvenmark
