/*
 * Reads the session's lines from the journal in stretches of up to 4096 line ids, turns each into
 * the bytes the sensor sent and its steady time from the timeline, and queues them. next refills
 * the queue as it empties, reading further stretches until one yields a line or the last id is
 * passed; take removes the head.
 */
#include "replay_stream.h"

#include <algorithm>
#include <iostream>
#include <utility>

#include "journal_replay_reads.h"
#include "sensor_bytes.h"

namespace halvenmark {

namespace {

// Line ids per statement; other sessions' lines among them are not read.
constexpr int64_t stretch = 4096;

}  // namespace

replay_stream::replay_stream(journal_reader& journal, const session_summary& session, bool lidar)
    : journal_(journal),
      session_(session),
      lidar_(lidar),
      timeline_(session.started),
      next_id_(session.first_line.value_or(1)) {}

const replay_line* replay_stream::next() {
    while (lines_.empty() && next_id_ <= session_.last_line.value_or(0)) read_stretch();
    return lines_.empty() ? nullptr : &lines_.front();
}

replay_line replay_stream::take() {
    replay_line line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

double replay_stream::end_steady() const {
    return timeline_.steady_after(session_.ended.value_or(session_.last_time));
}

void replay_stream::read_stretch() {
    const int64_t last = std::min(next_id_ + stretch - 1, *session_.last_line);
    every_session_line rows(journal_, session_.id, next_id_, last);
    while (rows.next()) {
        const std::optional<std::string> bytes =
            lidar_ ? lidar_bytes(rows.line()) : std::optional(ultrasonic_bytes(rows.line()));
        if (!bytes) {
            // Not from this program's receive path: nothing the lidar could have sent.
            if (!std::exchange(told_passed_over_, true))
                std::cout << "Replay: line " << rows.id() << " of session " << session_.id
                          << " is no lidar frame; such lines are passed over" << std::endl;
            continue;
        }
        // Lines go through the timeline one by one in id order, as steady_of keeps state from each
        // line to the next.
        const double steady = timeline_.steady_of(rows.time(), rows.line(), rows.skipped(), rows.accepted());
        lines_.push_back({steady, rows.time(), *bytes});
    }
    next_id_ = last + 1;
}

}  // namespace halvenmark
