#pragma once

#include <mutex>
#include <string>

#include "recording_sink.h"

namespace halvenmark {

// Which sensor the director has connected, for the window's thread to ask: the serial
// number of the session being recorded, empty between sessions. Takes nothing else.
class connected_sensor final : public recording_sink {
public:
    std::string serial_number() const;

    void session_started(const session_start& start) override;
    void reading_accepted(const accepted_reading&) override {}
    void line_received(double, std::string_view) override {}
    void unit_changed(double, const unit_setting&) override {}
    void tank_changed(double, const tank_setting&) override {}
    void session_ended(double time) override;

private:
    mutable std::mutex mutex_;
    std::string serial_;
};

}  // namespace halvenmark
