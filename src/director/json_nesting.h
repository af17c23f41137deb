#pragma once

#include <cstddef>
#include <string_view>

namespace halvenmark {

// Whether the arrays and objects of a JSON text nest more than `limit` deep (brackets inside
// strings do not count). Reading, copying and writing a JSON value go one level of the stack
// per level of nesting, so a text nested hundreds of thousands deep must not be read at all.
bool json_nests_deeper_than(std::string_view text, size_t limit);

}  // namespace halvenmark
