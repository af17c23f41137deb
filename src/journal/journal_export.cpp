#include "journal_export.h"

#include <cmath>

#include "export_forms.h"
#include "journal_units.h"
#include "lidar_brightness.h"
#include "model_catalogue.h"
#include "number_text.h"
#include "payloads.h"
#include "range_reading.h"
#include "reading_report.h"
#include "rounded_text.h"
#include "sensor.h"

namespace halvenmark {

namespace {

bool is_lidar(const session_summary& session) { return session.identity.part_number == lidar_part_number; }

range_history_header header_of(const session_summary& session, const journal_setting& setting) {
    range_history_header header;
    header.range_unit = setting.unit_text;
    header.connection_name = session.identity.connection_name;
    header.tank_flag = setting.tank_mode;
    header.lidar = is_lidar(session);
    // The director holds the offset (height minus max fill height), not the max fill height.
    header.tank = tank_data{typed_length(setting.height),
                            typed_length(setting.width),
                            typed_length(setting.length),
                            typed_length(setting.height - setting.max_fill),
                            session.started,
                            session.ended.value_or(session.last_time)};
    return header;
}

// The readings in the unit in force at the end, as "Save History" has them: the window
// clears the history on a unit change, so one file has one unit. A session that changed its
// unit has its earlier readings converted from their millimetres, as the director would
// have recorded them in that unit.
void write_range_history(journal_reader& journal, const session_summary& session, export_file& file) {
    const journal_setting setting = journal.final_setting(session.id);
    range_history_writer writer(file, header_of(session, setting));
    const bool lidar = is_lidar(session);
    session_lines readings(journal, session, true);
    while (readings.next()) {
        const reading_record record = reading_record::make(
            readings.recorded(), range_in_unit(readings.range_mm(), setting.unit), readings.volume());
        writer.reading(record, lidar ? brightness_digits(readings.line()) : std::string_view{});
    }
    writer.start_stream();
    session_lines lines(journal, session, false);
    while (lines.next()) writer.stream_line(lines.time(), lines.line());
    writer.finish();
}

// What the journal keeps of a reading only in its line (the target, the teach confidence, the
// temperature) is read from the line again, as the director read it.
class line_reader {
public:
    explicit line_reader(const session_identity& identity) : part_number_(identity.part_number) {
        if (const model_row* row = find_model(identity.connection_name)) {
            unit_ratio_ = row->unit_ratio;
            max_range_ = row->max_range;
        }
    }

    accepted_reading reading(const session_lines& row) {
        const range_reading parsed(std::string(row.line()), "Freerun", unit_ratio_, part_number_);
        const display_unit unit = row.unit();
        // The director's rule: a range at the model's maximum is no target.
        return accepted_reading{row.time(),
                                row.recorded(),
                                range_in_unit(row.range_mm(), unit),
                                row.range_mm(),
                                unit,
                                row.volume(),
                                row.line(),
                                brightness_digits(row.line()),
                                parsed.teach_confidence,
                                parsed.temperature,
                                parsed.raw_range < max_range_};
    }

private:
    std::string part_number_;
    number_value unit_ratio_ = int64_t{1};
    int64_t max_range_ = unknown_model_max_range;
};

session_start start_of(const session_summary& session) {
    session_start start;
    start.time = session.started;
    start.serial_number = session.identity.serial_number;
    start.part_number = session.identity.part_number;
    return start;
}

// Each reading as the object the broker gets, numbered by its place in the session: the
// session is replayed to a reporter, each tank change before the readings recorded after it.
void write_jsonl(journal_reader& journal, const session_summary& session, export_file& file) {
    reading_reporter reporter;
    reporter.session_started(start_of(session));
    const auto tanks = journal.tank_changes(session.id);
    auto next_tank = tanks.begin();
    line_reader reader(session.identity);
    session_lines readings(journal, session, true);
    while (readings.next()) {
        for (; next_tank != tanks.end() && next_tank->first <= readings.recorded(); ++next_tank) {
            const journal_setting& tank = next_tank->second;
            reporter.tank_changed(tank_setting{tank.height, tank.width, tank.length, tank.max_fill,
                                               tank.tank_type, tank.tank_mode, tank.tank_volume});
        }
        file << reading_json(reporter.report(reader.reading(readings))) << line_end;
    }
}

}  // namespace

std::string typed_length(double millimetres) {
    if (std::isfinite(millimetres) && std::fabs(millimetres) < 1e15 && millimetres == std::trunc(millimetres))
        return number_text(static_cast<int64_t>(millimetres));
    return number_text(millimetres);
}

void export_session(journal_reader& journal, const session_summary& session, export_format format,
                    export_file& file) {
    if (format == export_format::jsonl)
        write_jsonl(journal, session, file);
    else
        write_range_history(journal, session, file);
}

}  // namespace halvenmark
