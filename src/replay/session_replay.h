#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "clock.h"
#include "journal_reader.h"
#include "journal_replay_reads.h"
#include "replay_clock.h"
#include "replay_driver.h"
#include "replay_nicknames.h"
#include "replay_playback.h"
#include "replay_stream.h"

namespace halvenmark {

// A recorded session played through the program in place of a sensor: the journal it is read
// from (read only), the replay's clock for the director and the front end, the driver with the
// one recorded sensor, and what a front end takes from the session. The caller runs the
// program on them with no journal and no publisher. Throws std::runtime_error with a one-line
// reason when the session cannot be replayed.
class session_replay {
public:
    // `speed` times the recorded pace, on the `pace` clock.
    session_replay(const std::string& journal_path, int64_t session, double speed, clock& pace);

    replay_clock& time() { return time_; }
    ftdi_driver& driver() { return driver_; }
    const session_summary& session() const { return session_; }
    // The nickname file to hand the director.
    std::string nickname_file() const { return nicknames_.path(); }
    // The unit and the tank the session began with, as the director held them; no tank when
    // the session recorded none. Valid as long as the replay.
    unit_setting starting_unit() const;
    std::optional<tank_setting> starting_tank() const;
    // Run once, on the director's thread, when the replay reaches the session's end.
    void on_end(std::function<void()> told) { playback_.on_end(std::move(told)); }

    // What says it is a replay: the first line printed, the end of the window's title, the
    // line at the session's end.
    std::string announcement() const;
    std::string title_note() const;
    std::string end_text() const;
    // When the unit or the tank changed during the session, that the replay keeps those it
    // began with; else empty.
    std::string settings_note() const;

private:
    const double speed_;
    journal_reader journal_;
    const session_summary session_;
    const starting_settings settings_;
    replay_nicknames nicknames_;
    replay_clock time_;
    replay_stream stream_;
    replay_playback playback_;
    replay_driver driver_;
};

}  // namespace halvenmark
