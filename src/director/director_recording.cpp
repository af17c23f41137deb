/*
 * Keeps the director's in-memory record of readings and raw serial lines, and passes them to the
 * sinks' recording session. record_reading adds a reading_record through log_data and the
 * reading's line to the stream log. Only while a session is open does it hand the sinks an
 * accepted_reading built from that just-added record. A session opens with the connection, unit
 * and tank settings of the moment, and later unit and tank changes are sent to it as they happen.
 */
#include "director.h"
#include "lidar_brightness.h"

namespace halvenmark {

void directorClass::log_data() {
    // A reading that has no latest range yet is recorded with a range of 0.
    reading_record record = reading_record::make(
        latest_timestamp, latest_range.value_or(number_value{int64_t{0}}), latest_volume);
    if (part_number == lidar_part_number) {
        // The routing records the reading's line right after this record.
        record.has_brightness = true;
        // This is the stream log's size before the reading's line is appended, so it is the index
        // that line will get. For example, with 5 lines already logged, index 5 is the reading's
        // own line, which record_reading appends next.
        record.stream_index = static_cast<uint32_t>(serial_stream_to_log.size());
    }
    data_to_log.push_back(record);
}

void directorClass::log_serial_stream(double timestamp, const std::string& data) {
    serial_stream_to_log.append(timestamp, data);
}

void directorClass::record_line(double arrival, const std::string& line) {
    log_serial_stream(arrival, line);
    sinks.line(arrival, line);
}

void directorClass::record_reading(double arrival, const std::string& line, const range_reading& reading) {
    log_data();
    log_serial_stream(arrival, line);
    // The in-memory logs above grow even when no session is open; only the sinks are skipped.
    if (!sinks.session_open()) return;
    // back() is the record that log_data just pushed, so its time, range and volume belong to this
    // line.
    const reading_record& record = data_to_log.back();
    // The window's rule: a range at the model's maximum is no target.
    const bool target = reading.raw_range < max_range;
    sinks.reading(accepted_reading{arrival, record.time, record.range_value(), reading.best_guess_range,
                                   current_unit(), record.volume_value(), line,
                                   record.has_brightness ? brightness_digits(line) : std::string_view{},
                                   reading.teach_confidence, reading.temperature, target});
}

unit_setting directorClass::current_unit_setting() const { return unit_setting{current_unit(), range_unit}; }

tank_setting directorClass::current_tank_setting() const {
    return tank_setting{tank_height, tank_width, tank_length, max_fill, tank_type, tank_flag, tank_volume};
}

void directorClass::start_recording_session() {
    // No session starts without any sink or without a connection name.
    if (sinks.empty() || conn_name.empty()) return;
    const std::string& sn = sensor_link->sn;
    std::string description;
    // connected_to is checked to be non-negative and inside the device list before it is used as
    // an index. The description stays empty otherwise, or when that device's serial differs from
    // the link's sn.
    if (sensor_link->connected_to >= 0 &&
        static_cast<size_t>(sensor_link->connected_to) < sensor_link->list_of_quillaros.size()) {
        const ftdi_device_info& info = sensor_link->list_of_quillaros[sensor_link->connected_to];
        if (info.serial == sn) description = info.description;
    }
    const std::string nickname = nickname_of(sn).value_or("");
    sinks.start_session(session_start{ctx.time.now(), conn_name, sn, description, part_number, nickname,
                                      viewer_verison, current_unit_setting(), current_tank_setting()});
}

void directorClass::end_recording_session() {
    if (sinks.session_open()) sinks.end_session(ctx.time.now());
}

void directorClass::record_unit() {
    if (sinks.session_open()) sinks.unit(ctx.time.now(), current_unit_setting());
}

void directorClass::record_tank() {
    if (sinks.session_open()) sinks.tank(ctx.time.now(), current_tank_setting());
}

}  // namespace halvenmark
