/*
 * Formats the two export files. range_history_writer writes its header on construction, then one
 * line per reading, then the raw serial stream with escaped line ends, then the end marker;
 * write_range_history drives it over records held in memory. Times are written as Excel serial
 * dates rounded to five decimals. Numbers are written as whole or two-decimal text, formatted
 * straight into the file's reserved buffer room.
 */
#include "export_forms.h"

#include <climits>
#include <cmath>

#include "excel_date.h"
#include "lidar_brightness.h"
#include "number_text.h"
#include "rounded_text.h"
#include "version.h"

namespace halvenmark {

namespace {

void write_rounded(export_file& file, double value, bool whole) {
    char* out = file.reserve(64);
    // Only the length that the formatter returns is committed. A whole value is first cast to
    // int64_t, which drops any fraction.
    file.commit(whole ? whole_text(out, static_cast<int64_t>(value)) : rounded_text(out, value, 2));
}

// Line feeds and carriage returns as the two characters \n and \r; nothing else escaped.
void write_escaped(export_file& file, std::string_view text) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        // For example, "ab\r\n" is written as ab\r\n with literal backslashes, keeping each stream
        // entry on one line of the file.
        file << text.substr(start, i - start) << (text[i] == '\n' ? "\\n" : "\\r");
        start = i + 1;
    }
    file << text.substr(start);
}

std::string_view brightness_of(const reading_record& record, const stream_log& stream) {
    // A record without brightness, or whose index lies past the stream's end, gets an empty field.
    if (!record.has_brightness || record.stream_index >= stream.size()) return {};
    return brightness_digits(stream[record.stream_index].data);
}

}  // namespace

range_history_writer::range_history_writer(export_file& file, const range_history_header& header)
    : file_(file), tank_flag_(header.tank_flag), lidar_(header.lidar), second_(INT64_MIN) {
    file << "Start Timestamp:," << date(header.tank.start_time) << ",Units are " << header.range_unit
         << line_end;
    file << "End Timestamp:," << date(header.tank.end_time)
         << ",All times are in Excel time format,Use m/d/yyyy h:mm:ss to display these as numbers in Excel"
         << line_end;
    file << "Halvenmark Version:," << viewer_verison << line_end;
    file << "Sensor:, " << header.connection_name << line_end;
    // The tank block appears only in tank mode. For the columns, tank mode's Volume takes
    // precedence over the lidar's Brightness.
    if (header.tank_flag) {
        file << "Tank Parameters:" << line_end;
        file << "Height:, " << header.tank.height << line_end;
        file << "Width:, " << header.tank.width << line_end;
        file << "Length:, " << header.tank.length << line_end;
        file << "Max Fill:, " << header.tank.max_fill << line_end;
        file << line_end;
    }
    file << "Range Data:" << line_end;
    if (header.tank_flag)
        file << "Timestamp,Range,Volume" << line_end;
    else if (header.lidar)
        file << "Timestamp,Range,Brightness" << line_end;
    else
        file << "Timestamp,Range" << line_end;
}

std::string_view range_history_writer::date(double time) {
    const auto second = static_cast<int64_t>(std::floor(time));
    // The cache is keyed on the floored second. Times 100.2 and 100.9 both get the text computed
    // for 100.2.
    if (second != second_) {
        second_ = second;
        date_length_ = rounded_text(date_text_, excel_date(time), 5);
    }
    return {date_text_, date_length_};
}

void range_history_writer::reading(const reading_record& record, std::string_view brightness) {
    file_ << date(record.time) << ',';
    write_rounded(file_, record.range, record.range_is_whole);
    if (tank_flag_) {
        // In tank mode the volume is written for every model: it is computed for lidar
        // readings too.
        file_ << ',';
        write_rounded(file_, record.volume, record.volume_is_whole);
    } else if (lidar_) {
        // The brightness text is written as given, and is empty for records without it.
        file_ << ',' << brightness;
    }
    file_ << line_end;
}

void range_history_writer::start_stream() {
    file_ << line_end << line_end;
    file_ << "Raw Serial Stream:" << line_end;
    file_ << "Timestamp,Serial" << line_end;
}

void range_history_writer::stream_line(double time, std::string_view data) {
    file_ << date(time) << ',';
    write_escaped(file_, data);
    file_ << line_end;
}

void range_history_writer::finish() {
    file_ << line_end << line_end;
    file_ << "End of Log" << line_end;
}

void write_range_history(export_file& file, const range_history_export& content) {
    range_history_writer writer(file, content.header);
    for (const reading_record& record : content.readings)
        writer.reading(record, brightness_of(record, content.stream));
    writer.start_stream();
    for (size_t i = 0; i < content.stream.size(); ++i) {
        const stream_entry entry = content.stream[i];
        writer.stream_line(entry.time, entry.data);
    }
    writer.finish();
}

void write_analog_envelope(export_file& file, const analog_envelope_export& content) {
    char date_text[64];
    // The envelope export formats its single date directly, without the writer's cache.
    const std::string_view date(date_text, rounded_text(date_text, excel_date(content.now), 5));
    file << "Unix Timestamp:," << date << line_end;
    file << "Halvenmark Version:," << viewer_verison << line_end;
    file << "Sensor:," << content.connection_name << line_end;
    file << line_end;
    file << "Raw AE:" << line_end;
    char digits[64];
    for (int64_t sample : content.samples)
        file << std::string_view(digits, whole_text(digits, sample)) << line_end;
    file << line_end;
    file << "Raw Serial Stream:" << line_end;
    file << content.debug_line << line_end;
    file << line_end << line_end;
    file << "End of Log" << line_end;
}

std::string suggested_export_name(double time, const std::string& suffix) {
    std::string name = excel_date_text(time);
    // Only the first point is replaced: "12.5" with suffix ".csv" gives "12-5.csv".
    if (auto point = name.find('.'); point != std::string::npos) name[point] = '-';
    return name + suffix;
}

}  // namespace halvenmark
