/*
 * Tracks per-session state for a sink: the serial, whether the sensor is the lidar, the tank, and
 * a running sequence number. It turns each accepted reading into a reading_report. session_started
 * comes before report, and tank_changed keeps the tank current between readings. It also formats
 * recorded times as ISO 8601 UTC text.
 */
#include "reading_report.h"

#include <cmath>
#include <ctime>

#include "lidar_brightness.h"
#include "sensor.h"
#include "tank_model.h"

namespace halvenmark {

void reading_reporter::session_started(const session_start& start) {
    serial_ = start.serial_number;
    lidar_ = start.part_number == lidar_part_number;
    tank_changed(start.tank);
}

void reading_reporter::tank_changed(const tank_setting& tank) {
    tank_height_ = tank.height;
    tank_offset_ = tank.max_fill;
    tank_mode_ = tank.tank_mode;
}

reading_report reading_reporter::report(const accepted_reading& reading) {
    reading_report out;
    out.serial = serial_;
    // Pre-incrementing makes the first reading 1; session_started never resets the count, so
    // numbering continues across sessions.
    out.seq = ++seq_;
    out.time = reading.time;
    out.range = reading.range;
    out.unit = reading.unit;
    out.target = reading.target;
    out.lidar = lidar_;
    out.teach_confidence = reading.teach_confidence;
    // A temperature of -1 marks a line that carried none, so any negative value leaves the field
    // empty.
    if (as_double(reading.temperature) >= 0) out.temperature = reading.temperature;
    if (lidar_) out.brightness = whole_number_in(reading.brightness);
    out.tank_mode = tank_mode_;
    if (tank_mode_ && reading.target) {
        // As the director computes the volume it recorded: height and offset in the unit.
        const double height = director_sensor_height(tank_height_, reading.unit);
        const double offset = from_millimetres(tank_offset_, reading.unit);
        out.fill_percent = round_decimals(fill_percentage(as_double(reading.range), offset, height), 2);
        out.volume = reading.volume;
    }
    return out;
}

bool plausible_time(double seconds_since_epoch) {
    return std::isfinite(seconds_since_epoch) && seconds_since_epoch >= 0 &&
           seconds_since_epoch < 253402300800.0;
}

std::string iso_utc_time(double seconds_since_epoch) {
    if (!plausible_time(seconds_since_epoch)) return "invalid";
    // Rounding to whole milliseconds first lets 12.9996 carry into second 13 and print .000,
    // instead of printing a fraction of 1000.
    const auto milliseconds = static_cast<int64_t>(std::llround(seconds_since_epoch * 1000));
    int64_t seconds = milliseconds / 1000;
    int64_t fraction = milliseconds % 1000;
    if (fraction < 0) {
        fraction += 1000;
        seconds -= 1;
    }
    const std::time_t whole = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&whole, &utc);
    char text[40];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(fraction));
    return text;
}

}  // namespace halvenmark
