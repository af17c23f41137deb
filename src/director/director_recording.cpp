#include "director.h"

namespace halvenmark {

void directorClass::log_data() {
    reading_record record = reading_record::make(
        latest_timestamp, latest_range.value_or(number_value{int64_t{0}}), latest_volume);
    if (part_number == lidar_part_number) {
        // The routing records the reading's line right after this record.
        record.has_brightness = true;
        record.stream_index = static_cast<uint32_t>(serial_stream_to_log.size());
    }
    data_to_log.push_back(record);
}

void directorClass::log_serial_stream(double timestamp, const std::string& data) {
    serial_stream_to_log.append(timestamp, data);
}

}  // namespace halvenmark
