/*
 * Completes headless settings for a replay from the session's unit and tank wherever the command
 * line gave none. Also maps unit option text to a display unit, and a display unit to the window's
 * unit message.
 */
#include "headless_settings.h"

#include <stdexcept>

#include "tank_model.h"

namespace halvenmark {

headless_settings replay_settings(headless_settings given, std::string serial, const unit_setting& unit,
                                  const std::optional<tank_setting>& tank) {
    given.serial = std::move(serial);
    given.replay = true;
    // Millimetres is left unset because it is the director's own unit, so nothing gets posted for
    // it.
    if (!given.unit && unit.unit != display_unit::millimetres) given.unit = unit.unit;
    // The session's max-fill level becomes an offset below the top: height 2000 and max_fill 1800
    // give 200.
    if (!given.tank && tank && tank->tank_mode)
        given.tank = tank_option{tank->type == rectangular_tank, tank->height, tank->width, tank->length,
                                 tank->height - tank->max_fill};
    return given;
}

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
    // Millimetres leaves the switch and shares this return with any value outside the enum.
    return queue_message("change unit to mm").with("data", std::string("millimeters"));
}

}  // namespace halvenmark
