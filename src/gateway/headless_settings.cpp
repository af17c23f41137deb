#include "headless_settings.h"

#include <stdexcept>

namespace halvenmark {

display_unit parse_unit_option(const std::string& text) {
    if (text == "mm") return display_unit::millimetres;
    if (text == "cm") return display_unit::centimetres;
    if (text == "in") return display_unit::inches;
    throw std::invalid_argument("--unit is mm, cm or in, not '" + text + "'");
}

queue_message unit_message(display_unit unit) {
    switch (unit) {
        case display_unit::centimetres:
            return queue_message("change unit to cm").with("data", std::string("centimeters"));
        case display_unit::inches:
            return queue_message("change unit to inches").with("data", std::string("inches"));
        case display_unit::millimetres:
            break;
    }
    return queue_message("change unit to mm").with("data", std::string("millimeters"));
}

}  // namespace halvenmark
