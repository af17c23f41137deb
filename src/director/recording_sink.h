#pragma once

#include <string_view>

#include "display_unit.h"
#include "number_text.h"

namespace halvenmark {

// The display unit in force: which one, and the text the range-history file names it by
// ("millimeter" until a unit button is pressed, then "millimeters", "centimeters", "inches").
struct unit_setting {
    display_unit unit = display_unit::millimetres;
    std::string_view text;

    bool operator==(const unit_setting&) const = default;
};

// The tank as the director holds it: lengths in millimetres, the volume in litres.
struct tank_setting {
    double height = 0;
    double width = 0;
    double length = 0;
    double max_fill = 0;  // the offset: sensor height minus the max fill height
    std::string_view type;
    bool tank_mode = false;
    double volume = 0;

    bool operator==(const tank_setting&) const = default;
};

// A connection to a sensor whose model the director has just set up.
struct session_start {
    double time = 0;
    std::string_view connection_name;  // as the export files name the sensor
    std::string_view serial_number;
    std::string_view description;
    std::string_view part_number;  // of the catalogue row that matched; empty for an unknown model
    std::string_view nickname;     // empty when none is stored
    std::string_view program_version;
    unit_setting unit;
    tank_setting tank;
};

// A reading the director accepted, with every value its in-memory records hold.
struct accepted_reading {
    double arrival = 0;     // when the line was taken from the link: the time of its stream record
    double time = 0;        // when the reading was recorded: the time of its reading record
    number_value range;     // in the display unit, as recorded
    number_value range_mm;  // as parsed, before the unit conversion
    display_unit unit = display_unit::millimetres;
    number_value volume;
    std::string_view line;        // as the link returned it, line ends included
    std::string_view brightness;  // the lidar's strength digits; empty for other models
    int64_t teach_confidence = 0;
    number_value temperature = int64_t{-1};  // kelvin; -1 when the line carries none
    bool target = true;                      // false when the sensor saw nothing within its range
};

// Something that takes what the director records, beside its in-memory records: the
// journal, a publisher, a printer. The director calls it on its own thread, in the order
// things happen; the texts are views valid during the call only, so a sink copies what it
// keeps. A call must return quickly and never throw: anything slow (a disk, a network)
// belongs on the sink's own thread.
class recording_sink {
public:
    virtual ~recording_sink() = default;
    virtual void session_started(const session_start& start) = 0;
    virtual void reading_accepted(const accepted_reading& reading) = 0;
    // A line recorded only in the raw stream: envelope lines, unreadable readings, others.
    virtual void line_received(double time, std::string_view line) = 0;
    // A reading line that came too soon after the last accepted reading: the director passes
    // it over and records it nowhere in memory. Only a sink that keeps every line takes it.
    virtual void line_skipped(double /*time*/, std::string_view /*line*/) {}
    virtual void unit_changed(double time, const unit_setting& unit) = 0;
    virtual void tank_changed(double time, const tank_setting& tank) = 0;
    virtual void session_ended(double time) = 0;
};

}  // namespace halvenmark
