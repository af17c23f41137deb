#pragma once

#include <string>

namespace halvenmark {

// Times as the operator reads them, in local time.

// With the offset from UTC, as ISO 8601 has it: 2024-01-31 13:00:00+01:00; "invalid" for a
// time no recording can have.
std::string local_time_text(double seconds);

// To the millisecond, as a reading's time: 2026-12-18 14:05:30.125; "invalid" for none.
std::string local_clock_text(double seconds);

}  // namespace halvenmark
