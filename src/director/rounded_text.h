#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace halvenmark {

// number_text(round_decimals(value, decimals)) written into `out` without allocating: the
// export files print millions of such numbers. `out` must hold 64 characters; the length
// written is returned. Gives exactly what the general functions give (they remain the
// reference for the rare values the quick way cannot settle).
size_t rounded_text(char* out, double value, int decimals);
size_t whole_text(char* out, int64_t value);

}  // namespace halvenmark
