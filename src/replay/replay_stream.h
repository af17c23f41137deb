#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "journal_reader.h"
#include "replay_timeline.h"

namespace halvenmark {

// One recorded line as the replayed sensor sends it.
struct replay_line {
    double steady = 0;  // on the replay's steady time (replay_timeline)
    double time = 0;    // its arrival on the time of day, as recorded
    std::string bytes;  // as the sensor sent them
};

// The lines of one recorded session, oldest first, read from the journal a stretch of line ids
// at a time: a session of hours is never held in memory, nor one statement open for hours.
class replay_stream {
public:
    replay_stream(journal_reader& journal, const session_summary& session, bool lidar);

    // The next line, or nullptr after the last.
    const replay_line* next();
    // Takes the next line away; it must be there.
    replay_line take();
    // The session's start, on both times.
    double start() const { return session_.started; }
    // The session's end on the replay's steady time; once next() has given nullptr.
    double end_steady() const;

private:
    void read_stretch();

    journal_reader& journal_;
    const session_summary session_;
    const bool lidar_;
    replay_timeline timeline_;
    std::deque<replay_line> lines_;
    int64_t next_id_;
    bool told_passed_over_ = false;
};

}  // namespace halvenmark
