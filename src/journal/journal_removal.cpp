/*
 * Removes journal content in bounded steps, each its own transaction. step checkpoints the log and
 * then, under BEGIN IMMEDIATE, asks next_target for one target. That is the oldest session no
 * other program is writing, or else the oldest lines of the session being written. trim deletes a
 * bounded id range of that session's lines and summaries, and then either drops the session or
 * moves its first_line on. going_ carries a whole removal across steps, and report_ gathers the
 * committed results until take_report.
 */
#include "journal_removal.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "summary_trim.h"

namespace halvenmark {

namespace {

// Used as older_than, this lets every line pass the time bound, so only at_most limits the step.
constexpr double every_line = std::numeric_limits<double>::infinity();

}  // namespace

// A session's lines lie between its first and last line, mixed at most with those of another
// program writing the same journal at the same time: every statement reaches them through
// that range.
journal_removal::journal_removal(sqlite_db& db, const journal_limits& limits, removal_step_size size)
    : db_(db),
      limits_(limits),
      size_(size),
      sessions_(db,
                "SELECT id, coalesce(ended, last_time, started), ended IS NULL FROM sessions WHERE id <> ? "
                "ORDER BY id"),
      first_line_time_(
          db,
          "SELECT l.time FROM sessions AS s JOIN lines AS l ON l.id = s.first_line AND l.session = s.id "
          "WHERE s.id = ?"),
      line_range_(db, "SELECT first_line, last_line FROM sessions WHERE id = ?"),
      through_(db,
               "SELECT max(id) FROM (SELECT id FROM lines WHERE id BETWEEN ?1 AND ?2 AND session = ?3 "
               "AND time < ?4 ORDER BY id LIMIT ?5)"),
      count_(db, "SELECT count(*), count(range_mm) FROM lines WHERE id BETWEEN ?1 AND ?2 AND session = ?3"),
      delete_lines_(db, "DELETE FROM lines WHERE id BETWEEN ?1 AND ?2 AND session = ?3"),
      next_line_(db, "SELECT min(id) FROM lines WHERE id BETWEEN ?1 AND ?2 AND session = ?3"),
      update_session_(db,
                      "UPDATE sessions SET first_line = ?2, last_line = ?3, line_count = line_count - ?4, "
                      "reading_count = reading_count - ?5 WHERE id = ?1"),
      delete_units_(db, "DELETE FROM unit_changes WHERE session = ?"),
      delete_tanks_(db, "DELETE FROM tank_changes WHERE session = ?"),
      delete_session_(db, "DELETE FROM sessions WHERE id = ?"),
      summaries_(db, "main"),
      readings_(db) {}

journal_removal::progress journal_removal::step(double now, int64_t current_session,
                                                const session_locks& locks) {
    // While a reader holds on to an older state the log cannot start anew: more steps would
    // only make it longer.
    if (!log_copied_ && !(log_copied_ = db_.checkpoint())) return progress::log_in_use;
    std::optional<step_result> trimmed;
    bool vacuumed = false;
    // The write lock is taken before the target is chosen, so the choice and the deletes see the
    // same rows.
    db_.exec("BEGIN IMMEDIATE");
    try {
        if (const std::optional<target> what = next_target(now, current_session, locks))
            trimmed = trim(*what);
        // A line range that holds none of the session's lines: nothing to do there.
        if (trimmed && trimmed->removed.lines == 0 && !trimmed->gone) trimmed.reset();
        // Free pages count as work of their own, so a step with nothing to trim still returns more
        // while the file can shrink, by at most size_.pages (512 by default) a step.
        if (db_.query_whole("PRAGMA freelist_count") > 0) {
            db_.exec(("PRAGMA incremental_vacuum(" + std::to_string(size_.pages) + ")").c_str());
            vacuumed = true;
        }
        db_.exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    if (!trimmed && !vacuumed) return progress::done;
    // This is reported only after the commit, so a step that threw adds nothing.
    if (trimmed) {
        if (trimmed->gone)
            report_.session_removed(trimmed->session);
        else
            report_.lines_removed(trimmed->session, trimmed->removed);
    }
    // A failed checkpoint leaves log_copied_ false, and the next step retries it before anything
    // else.
    log_copied_ = db_.checkpoint();
    return progress::more;
}

removal_report journal_removal::take_report() { return std::exchange(report_, removal_report{}); }

std::optional<journal_removal::target> journal_removal::next_target(double now, int64_t current_session,
                                                                    const session_locks& locks) {
    const double oldest_kept = limits_.oldest_kept(now);
    const bool too_large = journal_used_bytes(db_) > limits_.max_bytes;
    if (std::optional<target> oldest = oldest_session(oldest_kept, too_large, current_session, locks))
        return oldest;
    if (current_session == 0) return std::nullopt;
    first_line_time_.bind(1, current_session);
    const bool has_lines = first_line_time_.step();
    const double first_time = has_lines ? first_line_time_.real(0) : 0;
    first_line_time_.reset();
    if (!has_lines) return std::nullopt;
    // With the defaults, min(16384, 8192) gives 8192 lines a step.
    const int64_t at_most = std::min(size_.lines, trim_lines);
    // whole is false here: the session being written keeps its row even when all its lines go.
    if (too_large) return target{current_session, every_line, at_most, false};
    // Only the lines before oldest_kept are taken here.
    if (first_time < oldest_kept) return target{current_session, oldest_kept, at_most, false};
    return std::nullopt;
}

std::optional<journal_removal::target> journal_removal::oldest_session(double oldest_kept, bool too_large,
                                                                       int64_t current_session,
                                                                       const session_locks& locks) {
    sessions_.bind(1, current_session);
    std::optional<target> found;
    while (sessions_.step()) {
        const int64_t id = sessions_.whole(0);
        // Column 2 is 1 for an unfinished session. Those that another program holds are passed
        // over, and the loop goes on to the next id.
        if (sessions_.whole(2) != 0 && locks.held_elsewhere(id)) continue;
        // Oldest first: a younger session past the age waits until the older ones went.
        if (id == going_ || sessions_.real(1) < oldest_kept || too_large)
            found = target{id, every_line, size_.lines, true};
        // Only the first session not passed over is judged: if it qualifies for nothing, no later
        // one is tried.
        break;
    }
    sessions_.reset();
    // Later steps keep taking this session through the id == going_ test, even once it no longer
    // qualifies by age or size.
    if (found) going_ = found->session;
    return found;
}

journal_removal::step_result journal_removal::trim(const target& what) {
    step_result result{what.session, {}, false};
    line_range_.bind(1, what.session);
    // No row, or a NULL first_line, means the session has no lines; a whole target then goes at
    // once.
    const bool has_lines = line_range_.step() && !line_range_.is_null(0);
    const int64_t first = has_lines ? line_range_.whole(0) : 0;
    const int64_t last = has_lines ? line_range_.whole(1) : 0;
    line_range_.reset();
    std::optional<int64_t> next;
    if (has_lines) {
        through_.bind(1, first)
            .bind(2, last)
            .bind(3, what.session)
            .bind(4, what.older_than)
            .bind(5, what.at_most);
        const int64_t through = through_.step() && !through_.is_null(0) ? through_.whole(0) : first - 1;
        through_.reset();
        // Lines out of order in time (a clock set back) go with those around them: counted here.
        count_.bind(1, first).bind(2, through).bind(3, what.session);
        // count(range_mm) counts only the readings.
        if (count_.step()) result.removed = {count_.whole(0), count_.whole(1)};
        count_.reset();
        delete_lines_.bind(1, first).bind(2, through).bind(3, what.session).run();
        if (const std::optional<summarised_session> session = summaries_.session(what.session))
            trim_summaries(summaries_, readings_, *session, through);
        // The session's lowest id left after through becomes its new first_line.
        next_line_.bind(1, through + 1).bind(2, last).bind(3, what.session);
        if (next_line_.step() && !next_line_.is_null(0)) next = next_line_.whole(0);
        next_line_.reset();
    }
    // Only a whole target goes, and only once none of its lines remain.
    result.gone = what.whole && !next;
    if (result.gone) {
        for (sqlite_statement* remove : {&delete_units_, &delete_tanks_, &delete_session_})
            remove->bind(1, what.session).run();
        summaries_.erase_session(what.session);
        going_ = 0;
        return result;
    }
    update_session_.bind(1, what.session).bind(4, result.removed.lines).bind(5, result.removed.readings);
    // The range moves to the next line only when one is left.
    if (next) update_session_.bind(2, *next).bind(3, last);
    update_session_.run();
    return result;
}

}  // namespace halvenmark
