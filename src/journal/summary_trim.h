#pragma once

#include <cstdint>

#include "summary_table.h"

namespace halvenmark {

// After removal deleted the lines of `session` up to `through`, its oldest: the buckets that
// held only those go, and at each level the one that straddles the cut is made again from
// what is left of it (level 0 from its readings, each level above from its children), so
// that every bucket still summarises exactly the readings it holds.
void trim_summaries(summary_table& table, line_readings& readings, const summarised_session& session,
                    int64_t through);

}  // namespace halvenmark
