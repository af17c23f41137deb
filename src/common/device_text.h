#pragma once

#include <string>
#include <string_view>

namespace halvenmark {

// A text a device reported about itself (its description, its serial number), made safe to
// print on a line of a terminal, a table or the system log: control characters (C0, DEL,
// C1), bytes that are no UTF-8 and the backslash are escaped (\r, \n, \\, \xNN); any other
// UTF-8 stays as it is.
std::string device_text(std::string_view text);

}  // namespace halvenmark
