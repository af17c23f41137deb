#pragma once

#include "number_text.h"

namespace halvenmark {

// The unit in which lengths are shown and recorded; sensors and tank entries speak millimetres.
enum class display_unit { millimetres, centimetres, inches };

inline double from_millimetres(double mm, display_unit unit) {
    switch (unit) {
        case display_unit::centimetres:
            return mm / 10;
        case display_unit::inches:
            return mm / 25.4;
        case display_unit::millimetres:
            break;
    }
    return mm;
}

// A range as the director records it in `unit`: millimetres unchanged, centimetres not
// rounded, inches rounded to two decimals.
inline number_value range_in_unit(const number_value& range_mm, display_unit unit) {
    switch (unit) {
        case display_unit::inches:
            return round_decimals(from_millimetres(as_double(range_mm), display_unit::inches), 2);
        case display_unit::centimetres:
            return from_millimetres(as_double(range_mm), display_unit::centimetres);
        case display_unit::millimetres:
            break;
    }
    return range_mm;
}

// The unit's symbol as the window shows it after a length.
inline const char* unit_symbol(display_unit unit) {
    switch (unit) {
        case display_unit::centimetres:
            return "cm";
        case display_unit::inches:
            return "in";
        case display_unit::millimetres:
            break;
    }
    return "mm";
}

}  // namespace halvenmark
