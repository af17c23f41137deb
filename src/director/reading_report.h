#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "display_unit.h"
#include "number_text.h"
#include "recording_sink.h"

namespace halvenmark {

// One accepted reading as the program tells it to the world beyond the window: on standard
// output in headless mode and on the broker. Everything a consumer needs, with the sensor it
// came from.
struct reading_report {
    std::string serial;
    uint64_t seq = 0;  // from 1 with each reading this program accepted
    double time = 0;   // when it was recorded, seconds since the epoch
    number_value range = int64_t{0};
    display_unit unit = display_unit::millimetres;
    bool target = true;
    bool lidar = false;
    int64_t teach_confidence = 0;
    std::optional<number_value> temperature;  // kelvin, when the line carried one
    std::optional<int64_t> brightness;        // the lidar's
    bool tank_mode = false;
    // In tank mode, for a reading with a target.
    std::optional<double> fill_percent;
    std::optional<number_value> volume;
};

// Follows the sessions a sink is told about, so each reading can be reported with its sensor
// and the tank in force. Lives on the director's thread with the sink that owns it.
class reading_reporter {
public:
    void session_started(const session_start& start);
    void tank_changed(const tank_setting& tank);
    // The next reading, numbered.
    reading_report report(const accepted_reading& reading);
    const std::string& serial() const { return serial_; }

private:
    std::string serial_;
    bool lidar_ = false;
    double tank_height_ = 0;
    double tank_offset_ = 0;
    bool tank_mode_ = false;
    uint64_t seq_ = 0;
};

// Recorded times lie between 1970 and the year 9999; anything else is a damaged value.
bool plausible_time(double seconds_since_epoch);

// ISO 8601 in UTC with milliseconds: 2024-01-31T12:00:00.250Z; "invalid" for a time that
// cannot be one.
std::string iso_utc_time(double seconds_since_epoch);

}  // namespace halvenmark
