#pragma once

#include <string>
#include <vector>

#include "recording_sink.h"

namespace halvenmark {

// The director's sinks behind one object. It keeps the rules every sink relies on: readings,
// lines and changes arrive only within a session; starting a session ends the open one; a
// unit or tank change is passed on only when something changed (the window repeats the tank
// every half second). Without sinks every call returns at once.
class recording_fanout {
public:
    explicit recording_fanout(std::vector<recording_sink*> sinks = {}) : sinks_(std::move(sinks)) {}

    bool empty() const { return sinks_.empty(); }
    bool session_open() const { return session_open_; }
    void start_session(const session_start& start);
    // Nothing happens when no session is open.
    void end_session(double time);
    void reading(const accepted_reading& reading);
    void line(double time, std::string_view line);
    void skipped_line(double time, std::string_view line);
    void unit(double time, const unit_setting& unit);
    void tank(double time, const tank_setting& tank);

private:
    void remember(const unit_setting& unit);
    void remember(const tank_setting& tank);

    std::vector<recording_sink*> sinks_;
    bool session_open_ = false;
    // The last setting passed on, with its texts owned.
    std::string unit_text_;
    unit_setting unit_;
    std::string tank_type_;
    tank_setting tank_;
};

}  // namespace halvenmark
