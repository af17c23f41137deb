#include "export_forms.h"

#include <climits>
#include <cmath>

#include "excel_date.h"
#include "number_text.h"
#include "rounded_text.h"
#include "version.h"

namespace halvenmark {

namespace {

// D(t): the serial date rounded to 5 decimals. It depends on the whole second only, and
// consecutive records mostly share one, so the last text is kept.
class date_text {
public:
    std::string_view operator()(double time) {
        const auto second = static_cast<int64_t>(std::floor(time));
        if (second != second_) {
            second_ = second;
            length_ = rounded_text(text_, excel_date(time), 5);
        }
        return {text_, length_};
    }

private:
    int64_t second_ = INT64_MIN;
    char text_[64];
    size_t length_ = 0;
};

void write_rounded(export_file& file, double value, bool whole) {
    char* out = file.reserve(64);
    file.commit(whole ? whole_text(out, static_cast<int64_t>(value)) : rounded_text(out, value, 2));
}

// Line feeds and carriage returns as the two characters \n and \r; nothing else escaped.
void write_escaped(export_file& file, std::string_view text) {
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        file << text.substr(start, i - start) << (text[i] == '\n' ? "\\n" : "\\r");
        start = i + 1;
    }
    file << text.substr(start);
}

std::string_view brightness_of(const reading_record& record, const stream_log& stream) {
    if (!record.has_brightness || record.stream_index >= stream.size()) return {};
    std::string_view line = stream[record.stream_index].data;
    return line.size() > 5 ? line.substr(5) : std::string_view{};
}

void write_readings(export_file& file, const range_history_export& content, date_text& date) {
    for (const reading_record& record : content.readings) {
        file << date(record.time) << ',';
        write_rounded(file, record.range, record.range_is_whole);
        if (content.tank_flag) {
            // In tank mode the volume is written for every model: it is computed for lidar
            // readings too.
            file << ',';
            write_rounded(file, record.volume, record.volume_is_whole);
        } else if (content.lidar) {
            file << ',' << brightness_of(record, content.stream);
        }
        file << line_end;
    }
}

void write_stream(export_file& file, const stream_log& stream, date_text& date) {
    for (size_t i = 0; i < stream.size(); ++i) {
        const stream_entry entry = stream[i];
        file << date(entry.time) << ',';
        write_escaped(file, entry.data);
        file << line_end;
    }
}

}  // namespace

void write_range_history(export_file& file, const range_history_export& content) {
    date_text date;
    file << "Start Timestamp:," << date(content.tank.start_time) << ",Units are " << content.range_unit
         << line_end;
    file << "End Timestamp:," << date(content.tank.end_time)
         << ",All times are in Excel time format,Use m/d/yyyy h:mm:ss to display these as numbers in Excel"
         << line_end;
    file << "Halvenmark Version:," << viewer_verison << line_end;
    file << "Sensor:, " << content.connection_name << line_end;
    if (content.tank_flag) {
        file << "Tank Parameters:" << line_end;
        file << "Height:, " << content.tank.height << line_end;
        file << "Width:, " << content.tank.width << line_end;
        file << "Length:, " << content.tank.length << line_end;
        file << "Max Fill:, " << content.tank.max_fill << line_end;
        file << line_end;
    }
    file << "Range Data:" << line_end;
    if (content.tank_flag)
        file << "Timestamp,Range,Volume" << line_end;
    else if (content.lidar)
        file << "Timestamp,Range,Brightness" << line_end;
    else
        file << "Timestamp,Range" << line_end;
    write_readings(file, content, date);
    file << line_end << line_end;
    file << "Raw Serial Stream:" << line_end;
    file << "Timestamp,Serial" << line_end;
    write_stream(file, content.stream, date);
    file << line_end << line_end;
    file << "End of Log" << line_end;
}

void write_analog_envelope(export_file& file, const analog_envelope_export& content) {
    date_text date;
    file << "Unix Timestamp:," << date(content.now) << line_end;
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
    if (auto point = name.find('.'); point != std::string::npos) name[point] = '-';
    return name + suffix;
}

}  // namespace halvenmark
