// A replay in the window: what the title says, and the settings the recording began with.
#include <limits>

#include "main_window.h"
#include "number_text.h"
#include "tank_model.h"

namespace halvenmark {

namespace {

// The director's unit text until a unit button is pressed.
constexpr std::string_view unit_never_chosen = "millimeter";

}  // namespace

void main_window::show_replay(const std::string& title_note, const unit_setting& unit,
                              const std::optional<tank_setting>& tank) {
    title_note_ = title_note;
    replaying_ = true;
    setWindowTitle(windowTitle() + QString::fromStdString(title_note));
    if (unit.text != unit_never_chosen) change_unit(unit.unit);
    if (!tank) return;
    tank_height_entry->set(typed_number_text(tank->height));
    tank_width_entry->set(typed_number_text(tank->width));
    tank_length_entry->set(typed_number_text(tank->length));
    range_offset_entry->set(typed_number_text(tank->height - tank->max_fill));
    const bool rectangular = tank->type == rectangular_tank;
    cyclinder_checkbox->set_state(!rectangular);
    rectangular_checkbox->set_state(rectangular);
    if (tank->tank_mode) tank_mode();
    // The director gets the entries now, before any reading, not half a second later.
    state.last_parameters_update = -std::numeric_limits<double>::infinity();
    update_tank_volume();
}

}  // namespace halvenmark
