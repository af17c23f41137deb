/*
 * Sorts each incoming serial line by its first character. 'A' lines carry an envelope that is
 * decoded into ae_data. 'R', 'v' and 'L' lines are range readings, parsed only when enough time
 * has passed since the last good reading. Any other line is just recorded. A parsed reading is
 * converted to the display unit, posted to the window as several queue messages, and then
 * recorded. Along the way it becomes the latest range from which the volume is computed.
 */
#include <iostream>

#include "director.h"
#include "envelope_line.h"
#include "range_reading.h"
#include "reading_gap.h"

namespace halvenmark {

namespace {

field_value as_field(const number_value& value) {
    return std::visit([](auto v) { return field_value(v); }, value);
}

}  // namespace

// When both flags are set, inches win over centimetres.
display_unit directorClass::current_unit() const {
    if (in_flag) return display_unit::inches;
    if (cm_flag) return display_unit::centimetres;
    return display_unit::millimetres;
}

number_value directorClass::in_display_unit(const number_value& range_mm) const {
    return range_in_unit(range_mm, current_unit());
}

void directorClass::route_line(const std::string& line) {
    const double arrival = ctx.time.now();
    const double steady_arrival = ctx.time.steady();
    // The line must not be empty, because front() is read without a check.
    switch (line.front()) {
        case 'A':
            record_line(arrival, line);
            latest_timestamp = ctx.time.now();
            // The volume is recomputed from the latest range, which an 'A' line leaves unchanged.
            latest_volume = calculate_volume_data();
            rebuild_envelope();
            return;
        case 'R':
        case 'v':
        case 'L':
            // old_timestamp moves only after a reading parses, so lines arriving within the gap go
            // to skipped_line and are neither parsed nor recorded. For example, with a gap of 0.1
            // and the last good reading at steady time 10.00, a line at 10.05 is skipped and one
            // at 10.15 is parsed.
            if (steady_arrival - old_timestamp > *reading_gap(line.front()))
                route_reading(line, arrival, line.front() == 'L');
            else
                sinks.skipped_line(arrival, line);
            return;
        default:
            latest_timestamp = ctx.time.now();
            record_line(arrival, line);
    }
}

void directorClass::rebuild_envelope() {
    // The envelope comes from the link's most recent raw reading, not from a line passed in.
    // Samples before a bad pair are still kept.
    envelope_read read = read_envelope_line(sensor_link->most_recent_raw_reading);
    ae_data = std::move(read.samples);
    // Normally the line's own terminator.
    if (read.stopped_at) std::cout << "E1 invalid envelope sample at " << *read.stopped_at << std::endl;
}

void directorClass::route_reading(const std::string& line, double arrival, bool lidar) {
    try {
        const range_reading reading(line, "Freerun", unit_ratio, part_number);
        if (!reading.parsing_succeeded) {
            // Not a reading after all: showing or recording it would invent a range of 0.
            std::cout << "E1 unreadable reading: " << line << std::endl;
            latest_timestamp = ctx.time.now();
            record_line(arrival, line);
            return;
        }
        // This is set only after parsing succeeds, so an unreadable line does not restart the gap.
        old_timestamp = ctx.time.steady();
        // The millimetre range is converted to the display unit before it is stored, posted or
        // recorded.
        const number_value range = in_display_unit(reading.best_guess_range);
        latest_range = range;
        latest_timestamp = ctx.time.now();

        post(queue_message("add_new_range")
                 .with("data", as_field(range))
                 .with("teach_data", reading.teach_confidence)
                 .with("max_range", max_range)
                 .with("raw_range", reading.raw_range));
        post(queue_message("new_debug_range")
                 .with("data", reading.debug_range)
                 .with("temperature", as_field(reading.temperature)));
        post(queue_message("new_ae")
                 .with("data", ae_data)
                 .with("temperature", as_field(reading.temperature))
                 .with("time_per_reading_constant", time_per_reading_constant));
        // Signal strength is posted only for 'L' lines.
        if (lidar) post(queue_message("add_strength_range").with("data", reading.best_guess_strength));

        most_recent_saveable_debug_range = line;
        most_recent_saveable_ae = ae_data;
        // This must come after latest_range is set above, because calculate_volume_data reads it.
        latest_volume = calculate_volume_data();
        // This comes last: log_data reads latest_timestamp, latest_range and latest_volume, which
        // are all set by now.
        record_reading(arrival, line, reading);
    } catch (const std::exception& error) {
        // What was done before the failure stays.
        std::cout << "E1 " << error.what() << std::endl;
    }
}

}  // namespace halvenmark
