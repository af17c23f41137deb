#pragma once

#include <string>

namespace halvenmark {

// Spreadsheet serial date of a time in seconds since the epoch: whole days from
// 30 December 1899, 00:00 local time, plus the whole seconds of the rest of the day over
// 86400 (fractions of a second dropped).
double excel_date(double seconds_since_epoch);

// The serial date rounded to 5 decimals, in number text: what the export files hold.
std::string excel_date_text(double seconds_since_epoch);

}  // namespace halvenmark
