/*
 * Holds the serial number of the session in progress under a mutex, so other threads can read it
 * while session callbacks set and clear it.
 */
#include "connected_sensor.h"

namespace halvenmark {

std::string connected_sensor::serial_number() const {
    std::lock_guard lock(mutex_);
    return serial_;
}

void connected_sensor::session_started(const session_start& start) {
    std::lock_guard lock(mutex_);
    serial_ = start.serial_number;
}

void connected_sensor::session_ended(double) {
    std::lock_guard lock(mutex_);
    serial_.clear();
}

}  // namespace halvenmark
