#pragma once

#include <string>
#include <string_view>

#include "line_output.h"
#include "recording_sink.h"

namespace halvenmark {

// What headless mode tells about its sensor: each connection, each loss and each return.
// Runs on the director's thread, where the losses (the link's question) and the returns (a
// new session, or simply readings again after the link reopened the device) are seen.
class sensor_log {
public:
    explicit sensor_log(line_output& out) : out_(out) {}

    void connected(const session_start& start);
    // The link lost the device and will try again after `retry_after` seconds.
    void lost(std::string_view why, double retry_after);
    // A reading arrived: after a loss, the sensor is back.
    void reading_arrived();

private:
    void tell_back();

    line_output& out_;
    std::string serial_;
    bool lost_ = false;
};

}  // namespace halvenmark
