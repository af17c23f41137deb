#pragma once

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
