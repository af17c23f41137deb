#pragma once

#include <string>
#include <vector>

#include "journal_reader.h"

namespace halvenmark {

// A session as the operator sees it listed, by `sessions` and by the chart's history: its
// number, start, end ("unfinished" while none), sensor, nickname and readings. What the sensor
// told about itself comes with its control characters escaped.
const std::vector<std::string>& session_headings();
std::vector<std::string> session_fields(const session_summary& session);

// Local time with its offset from UTC, as ISO 8601 has it: 2024-01-31 13:00:00+01:00.
std::string local_time_text(double seconds);

}  // namespace halvenmark
