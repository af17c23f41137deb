#pragma once

#include <cstdint>

#include "summary_accumulator.h"
#include "summary_table.h"

namespace halvenmark {

// How far a session's summaries are built.
struct summary_progress {
    bool done = false;
    double fraction = 0;  // of the session's lines
};

// Builds the summaries of a session that lacks them (one recorded by an older version of the
// program, or whose lines another program changed) from its lines, a bounded step at a time,
// each step a transaction of its own, so that the journal's writer is never held up long and
// a build cut short goes on where it stopped. Building anew, the session's first reading that
// is left counts as its reading 0.
class summary_builder {
public:
    explicit summary_builder(summary_table& table);

    // The session's summaries hold its readings: their count at the top level equals its
    // reading_count, or a build went through all its lines since that count last changed.
    bool ready(int64_t session);
    // Summarises at most `lines` more lines of the session.
    summary_progress step(int64_t session, int64_t lines);

private:
    bool ready(const summarised_session& session, const std::optional<summary_build_state>& state);
    summary_build_state begin_anew(const summarised_session& session);
    summary_progress build(const summarised_session& session, summary_build_state state, int64_t lines);

    summary_table& table_;
    line_readings readings_;
    summary_accumulator open_;
};

}  // namespace halvenmark
