#include "summary_build.h"

#include <sqlite3.h>

#include <algorithm>

namespace halvenmark {

summary_builder::summary_builder(summary_table& table) : table_(table), readings_(table.db()) {}

bool summary_builder::ready(int64_t session) {
    const std::optional<summarised_session> found = table_.session(session);
    return !found || ready(*found, table_.build_state(session));
}

bool summary_builder::ready(const summarised_session& session,
                            const std::optional<summary_build_state>& state) {
    if (state) return state->through_line >= session.last_line && state->counted == session.reading_count;
    return table_.total(session.id) == session.reading_count;
}

summary_progress summary_builder::step(int64_t session, int64_t lines) {
    // The journal's own summaries are written under its write lock, as removal writes; those
    // of a view that cannot write the journal lie in its own temporary tables.
    table_.db().exec(table_.schema() == "main" ? "BEGIN IMMEDIATE" : "BEGIN");
    try {
        summary_progress progress{true, 1};
        const std::optional<summarised_session> found = table_.session(session);
        if (found) {
            std::optional<summary_build_state> state = table_.build_state(session);
            if (!ready(*found, state)) {
                // One that went through every line before the session changed starts anew.
                if (!state || state->through_line >= found->last_line) state = begin_anew(*found);
                progress = build(*found, *state, lines);
            }
        }
        table_.db().exec("COMMIT");
        return progress;
    } catch (...) {
        sqlite3_exec(table_.db().handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

summary_build_state summary_builder::begin_anew(const summarised_session& session) {
    table_.erase_session(session.id);
    return summary_build_state{session.first_line - 1, 0, std::nullopt};
}

summary_progress summary_builder::build(const summarised_session& session, summary_build_state state,
                                        int64_t lines) {
    const int64_t through = std::min(session.last_line, state.through_line + lines);
    open_.start(table_, session.id, state.readings);
    readings_.each(session, state.through_line + 1, through,
                   [&](const summary_reading& reading) { open_.add(table_, reading); });
    open_.save(table_);
    state.through_line = through;
    state.readings = open_.ordinal();
    const bool done = through >= session.last_line;
    if (done && table_.total(session.id) == session.reading_count) {
        table_.erase_build_state(session.id);
    } else {
        // A session whose reading_count disagrees with its lines keeps the mark that its
        // summaries are whole for that count.
        if (done) state.counted = session.reading_count;
        table_.put_build_state(session.id, state);
    }
    const auto span = static_cast<double>(std::max<int64_t>(1, session.last_line - session.first_line + 1));
    return {done, done ? 1 : static_cast<double>(through - session.first_line + 1) / span};
}

}  // namespace halvenmark
