/*
 * Converts a display unit to the integer code the journal stores and back, with one switch each
 * way. unit_of_code gives none for any code outside 0..2.
 */
#include "journal_units.h"

namespace halvenmark {

int64_t unit_code(display_unit unit) {
    switch (unit) {
        case display_unit::centimetres:
            return 1;
        case display_unit::inches:
            return 2;
        case display_unit::millimetres:
            break;
    }
    // Millimetres breaks out of the switch to land here, so it shares this fallback code 0.
    return 0;
}

std::optional<display_unit> unit_of_code(int64_t code) {
    switch (code) {
        case 0:
            return display_unit::millimetres;
        case 1:
            return display_unit::centimetres;
        case 2:
            return display_unit::inches;
        default:
            return std::nullopt;
    }
}

}  // namespace halvenmark
