/*
 * Passes each director event to every sink. It drops events that arrive outside an open session,
 * and unit or tank settings equal to the last one passed on. remember copies a setting's text into
 * owned strings, because incoming settings hold views that are valid only during the call.
 */
#include "recording_fanout.h"

namespace halvenmark {

void recording_fanout::start_session(const session_start& start) {
    if (sinks_.empty()) return;
    // Any open session is ended at the new start's time before the next begins, so sinks never see
    // two sessions overlap.
    end_session(start.time);
    session_open_ = true;
    remember(start.unit);
    remember(start.tank);
    for (recording_sink* sink : sinks_) sink->session_started(start);
}

void recording_fanout::end_session(double time) {
    if (!session_open_) return;
    session_open_ = false;
    for (recording_sink* sink : sinks_) sink->session_ended(time);
}

void recording_fanout::reading(const accepted_reading& reading) {
    if (!session_open_) return;
    for (recording_sink* sink : sinks_) sink->reading_accepted(reading);
}

void recording_fanout::line(double time, std::string_view line) {
    if (!session_open_) return;
    for (recording_sink* sink : sinks_) sink->line_received(time, line);
}

void recording_fanout::skipped_line(double time, std::string_view line) {
    if (!session_open_) return;
    for (recording_sink* sink : sinks_) sink->line_skipped(time, line);
}

void recording_fanout::unit(double time, const unit_setting& unit) {
    if (!session_open_ || unit == unit_) return;
    remember(unit);
    for (recording_sink* sink : sinks_) sink->unit_changed(time, unit);
}

void recording_fanout::tank(double time, const tank_setting& tank) {
    if (!session_open_ || tank == tank_) return;
    remember(tank);
    for (recording_sink* sink : sinks_) sink->tank_changed(time, tank);
}

void recording_fanout::remember(const unit_setting& unit) {
    unit_text_ = unit.text;
    // The stored setting views unit_text_ rather than the caller's text, so the next equality
    // check compares against text that still exists.
    unit_ = unit_setting{unit.unit, unit_text_};
}

void recording_fanout::remember(const tank_setting& tank) {
    tank_type_ = tank.type;
    tank_ = tank;
    tank_.type = tank_type_;
}

}  // namespace halvenmark
