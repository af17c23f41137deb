#pragma once

#include <deque>
#include <string>
#include <vector>

#include "export_file.h"
#include "queue_message.h"
#include "recording_log.h"

namespace halvenmark {

// The two export files' contents, line by line, written into an open export file.

struct range_history_export {
    const std::deque<reading_record>& readings;
    const stream_log& stream;
    std::string range_unit;
    std::string connection_name;
    bool tank_flag = false;
    bool lidar = false;  // the connected model is the lidar: a Brightness column
    tank_data tank;
};
void write_range_history(export_file& file, const range_history_export& content);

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
