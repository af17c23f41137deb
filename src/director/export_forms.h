#pragma once

#include <deque>
#include <string>
#include <vector>

#include "export_file.h"
#include "queue_message.h"
#include "recording_log.h"

namespace halvenmark {

// The two export files' contents, line by line, written into an open export file.

// What the range-history file says before its readings.
struct range_history_header {
    std::string range_unit;
    std::string connection_name;
    bool tank_flag = false;
    bool lidar = false;  // the connected model is the lidar: a Brightness column
    tank_data tank;
};

struct range_history_export {
    const std::deque<reading_record>& readings;
    const stream_log& stream;
    range_history_header header;
};
void write_range_history(export_file& file, const range_history_export& content);

// The range-history file a piece at a time, for records that are not all in memory: the
// header on construction, then the readings oldest first, then the stream, then the end.
class range_history_writer {
public:
    range_history_writer(export_file& file, const range_history_header& header);
    // `brightness` is written only for the lidar outside tank mode.
    void reading(const reading_record& record, std::string_view brightness);
    void start_stream();
    void stream_line(double time, std::string_view data);
    void finish();

private:
    // D(t): the serial date rounded to 5 decimals. It depends on the whole second only, and
    // consecutive records mostly share one, so the last text is kept.
    std::string_view date(double time);

    export_file& file_;
    bool tank_flag_;
    bool lidar_;
    int64_t second_;
    char date_text_[64];
    size_t date_length_ = 0;
};

struct analog_envelope_export {
    const std::vector<int64_t>& samples;
    const std::string& debug_line;
    std::string connection_name;
    double now = 0;
};
void write_analog_envelope(export_file& file, const analog_envelope_export& content);

// The suggested file name: the serial date of `time` with "-" for its point, then `suffix`.
std::string suggested_export_name(double time, const std::string& suffix);

}  // namespace halvenmark
