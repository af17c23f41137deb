#pragma once

#include <string>

#include "reading_report.h"
#include "recording_sink.h"

namespace halvenmark {

// The JSON texts the program publishes; README.md documents them field by field, as the
// interface they are. `sensor` is the serial number as its topic level has it
// (serial_topic_level): the serial number itself unless it holds bytes a topic cannot.

// One reading: sensor, seq, time, range, unit, target, then teach_confidence and
// temperature_k (ultrasonic) or brightness (lidar), then fill_percent and volume_l in tank mode.
std::string reading_json(const reading_report& reading);
// The sensor's identity: sensor, model, part_number, nickname, program_version.
std::string info_json(const session_start& start);

}  // namespace halvenmark
