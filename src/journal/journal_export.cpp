#include "journal_export.h"

#include <charconv>
#include <cmath>

#include "export_forms.h"
#include "journal_units.h"
#include "number_text.h"
#include "rounded_text.h"
#include "sensor.h"

namespace halvenmark {

namespace {

bool is_lidar(const session_summary& session) { return session.identity.part_number == lidar_part_number; }

std::string_view brightness_of(std::string_view line) { return line.size() > 5 ? line.substr(5) : ""; }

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
        writer.reading(record, lidar ? brightness_of(readings.line()) : std::string_view{});
    }
    writer.start_stream();
    session_lines lines(journal, session, false);
    while (lines.next()) writer.stream_line(lines.time(), lines.line());
    writer.finish();
}

void write_json_number(export_file& file, const number_value& value) {
    char* out = file.reserve(64);
    if (const auto* whole = std::get_if<int64_t>(&value)) {
        file.commit(whole_text(out, *whole));
        return;
    }
    const double real = std::get<double>(value);
    if (!std::isfinite(real)) {
        file.commit(0);
        file << "null";
        return;
    }
    char* end = std::to_chars(out, out + 64, real).ptr;
    // A fractional number keeps a point, as everywhere in the program's texts.
    if (std::string_view(out, static_cast<size_t>(end - out)).find_first_of(".e") == std::string_view::npos) {
        *end++ = '.';
        *end++ = '0';
    }
    file.commit(static_cast<size_t>(end - out));
}

// The bytes as a JSON string; bytes beyond ASCII read as ISO 8859-1, as the program shows
// sensor text.
void write_json_text(export_file& file, std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    file << '"';
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                file << "\\\"";
                continue;
            case '\\':
                file << "\\\\";
                continue;
            case '\n':
                file << "\\n";
                continue;
            case '\r':
                file << "\\r";
                continue;
            case '\t':
                file << "\\t";
                continue;
            default:
                break;
        }
        if (byte < 0x20 || byte >= 0x80) {
            const char escape[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 15]};
            file << std::string_view(escape, sizeof escape);
        } else {
            file << c;
        }
    }
    file << '"';
}

// {"time":...,"range":...,"unit":"mm","volume":...,"brightness":"...","line":"..."}: each
// reading in the unit it was recorded in; brightness for the lidar only.
void write_jsonl(journal_reader& journal, const session_summary& session, export_file& file) {
    const bool lidar = is_lidar(session);
    session_lines readings(journal, session, true);
    while (readings.next()) {
        const display_unit unit = readings.unit();
        file << "{\"time\":";
        write_json_number(file, readings.recorded());
        file << ",\"range\":";
        write_json_number(file, range_in_unit(readings.range_mm(), unit));
        file << ",\"unit\":\"" << unit_symbol(unit) << "\",\"volume\":";
        write_json_number(file, readings.volume());
        if (lidar) {
            file << ",\"brightness\":";
            write_json_text(file, brightness_of(readings.line()));
        }
        file << ",\"line\":";
        write_json_text(file, readings.line());
        file << "}\n";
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
