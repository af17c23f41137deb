#pragma once

#include <string>
#include <string_view>

namespace halvenmark {

// Bytes decoded one to one as ISO 8859-1 characters, in the program's UTF-8 text. Sensor
// output is ASCII almost always, and then comes back unchanged.
std::string latin1_to_utf8(std::string_view bytes);

// Bytes as a readable text for the operator: printable ASCII as it is, the rest escaped
// (\r, \n, \xNN).
std::string escaped_bytes(std::string_view bytes);

}  // namespace halvenmark
