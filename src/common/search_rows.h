#pragma once

#include <string>

#include "queue_message.h"

// The texts of the search list: fixed-width fields that line up as columns in the list's
// fixed-pitch font. A value longer than its field is not cut; it pushes the rest right.
namespace halvenmark::search_rows {

// ID in 4 characters, description in 33, serial number in 11, nickname in 25.
std::string row_text(const device_record& record);
// The titles over the columns; wider than the rows' fields because the header's
// proportional font is narrower than the list's.
std::string header_text();

}  // namespace halvenmark::search_rows
