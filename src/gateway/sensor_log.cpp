/*
 * Logs the sensor's connections, losses and returns through line_output. It keeps the serial from
 * the last connection to name the sensor in later lines, and lost_ to tell whether a connection or
 * a reading is a return after a loss.
 */
#include "sensor_log.h"

#include "device_text.h"
#include "number_text.h"

namespace halvenmark {

void sensor_log::connected(const session_start& start) {
    // The device names itself: shown escaped, as it may hold anything.
    serial_ = device_text(start.serial_number);
    std::string text = serial_ + (lost_ ? " back: " : " connected: ") + device_text(start.connection_name);
    if (start.part_number.empty()) text += " (unknown model, ranges taken as millimetres)";
    if (!start.nickname.empty()) text += " \"" + std::string(start.nickname) + "\"";
    out_.log(text);
    lost_ = false;
}

void sensor_log::lost(std::string_view why, double retry_after) {
    // A whole delay such as 5.0 is passed as the integer 5; any other, such as 2.5, is passed as a
    // double.
    const number_value seconds = retry_after == static_cast<double>(static_cast<int64_t>(retry_after))
                                     ? number_value{static_cast<int64_t>(retry_after)}
                                     : number_value{retry_after};
    out_.log(serial_ + " lost (" + std::string(why) + "); trying again in " + number_text(seconds) + " s");
    lost_ = true;
}

void sensor_log::reading_arrived() {
    if (!lost_) return;
    out_.log(serial_ + " back");
    lost_ = false;
}

}  // namespace halvenmark
