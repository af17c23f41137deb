/*
 * Turns headless mode's recording events into output. A session start reaches the reporter and the
 * sensor log. Each accepted reading is reported and written as one line, JSON or text by the
 * chosen form, and tank changes reach the reporter.
 */
#include "reading_printer.h"

#include "device_text.h"
#include "number_text.h"
#include "payloads.h"

namespace halvenmark {

void reading_printer::session_started(const session_start& start) {
    reporter_.session_started(start);
    sensor_.connected(start);
}

void reading_printer::reading_accepted(const accepted_reading& reading) {
    // This is noted before the reading's line is written, so a return after a loss is logged above
    // the reading that showed it.
    sensor_.reading_arrived();
    const reading_report report = reporter_.report(reading);
    out_.write(form_ == reading_form::jsonl ? reading_json(report) : reading_text(report));
}

void reading_printer::tank_changed(double, const tank_setting& tank) { reporter_.tank_changed(tank); }

std::string reading_text(const reading_report& reading) {
    std::string line = iso_utc_time(reading.time) + " " + device_text(reading.serial) + " " +
                       number_text(reading.range) + " " + unit_symbol(reading.unit);
    if (!reading.target) line += " no target";
    // Lidar readings carry brightness; the others carry teach confidence and, where given,
    // temperature instead.
    if (reading.lidar) {
        if (reading.brightness) line += " brightness " + number_text(*reading.brightness);
    } else {
        line += " teach " + number_text(reading.teach_confidence);
        if (reading.temperature) line += " " + number_text(*reading.temperature) + " K";
    }
    if (reading.fill_percent) line += " fill " + number_text(*reading.fill_percent) + " %";
    if (reading.volume) line += " " + number_text(*reading.volume) + " L";
    return line;
}

}  // namespace halvenmark
