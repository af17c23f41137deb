#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "display_unit.h"
#include "recording_sink.h"

namespace halvenmark {

// What Home Assistant's MQTT discovery is told about a connected sensor.
struct discovery_sensor {
    std::string serial;
    std::string model;  // the USB description
    std::string part_number;
    std::string nickname;
    std::string program_version;
    display_unit unit = display_unit::millimetres;
    bool tank_mode = false;

    static discovery_sensor from(const session_start& start);
    bool operator==(const discovery_sensor&) const = default;
};

// One retained config: an empty payload removes the entity.
struct discovery_message {
    std::string topic;
    std::string payload;
};

// The configs of the sensor's entities, one device per sensor, under
//   <discovery_prefix>/sensor/halvenmark_<id>/<entity>/config
// with the states taken from <topic_prefix>/<level>/reading and the availability from its
// status topic. Entities: range always; fill and volume in tank mode; temperature for the
// ultrasonic models, teach confidence for the commandable ones, brightness for the lidar.
// An entity that does not apply gets an empty payload, so one from an earlier session or
// setting goes away.
std::vector<discovery_message> discovery_messages(const discovery_sensor& sensor,
                                                  const std::string& topic_prefix,
                                                  const std::string& discovery_prefix);

// The serial number as discovery's ids take it ([A-Za-z0-9-]): other bytes, '_' included,
// become '_' and two upper-case hexadecimal digits, so no two serial numbers share an id.
std::string discovery_id(std::string_view serial);

}  // namespace halvenmark
