#pragma once

#include <cstdint>
#include <optional>

#include "display_unit.h"

namespace halvenmark {

// How the journal stores a display unit: 0 millimetres, 1 centimetres, 2 inches.
int64_t unit_code(display_unit unit);
std::optional<display_unit> unit_of_code(int64_t code);

}  // namespace halvenmark
