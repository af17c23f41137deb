#pragma once

#include <optional>
#include <string_view>

namespace halvenmark {

// A time as the operator writes it on the command line, in seconds since the epoch: ISO 8601
// with a date and a time of day ("2026-12-18T14:05:00Z", "2026-12-18T14:05:00.5+01:00",
// "2026-12-18T14:05" in local time), a local "2026-12-18 14:05" or "2026-12-18 14:05:30", or a
// date alone for its local midnight. No value for anything else, and for a date or a time of
// day that does not exist (30 February, 24:00).
std::optional<double> read_time(std::string_view text);

}  // namespace halvenmark
