#pragma once

#include <string>
#include <vector>

#include "journal_reader.h"

namespace halvenmark {

// A session as the operator sees it listed, by `sessions` and by the chart's history: its
// number, start, end ("unfinished" while none), sensor, nickname and readings. What the sensor
// told about itself comes with its control characters escaped; times are local_time_text's.
const std::vector<std::string>& session_headings();
std::vector<std::string> session_fields(const session_summary& session);

}  // namespace halvenmark
