/*
 * Feeds the replayed device from the stream under the replay clock. take moves bytes out of line_
 * and pulls the next recorded line only once its steady time is due, stamping the clock with that
 * line's arrival. read and wait let the clock advance, but never past the next line's due time
 * (ends_at), so each line is taken the moment it becomes readable. next_due arms the
 * end-of-session alarm once, when no line is left.
 */
#include "replay_playback.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace halvenmark {

replay_playback::replay_playback(replay_stream& stream, replay_clock& time, double speed, bool lidar)
    : stream_(stream), time_(time), speed_(speed), lidar_(lidar) {}

void replay_playback::opened() {
    // What was left of a line went with the closing.
    line_.clear();
    taken_ = 0;
    if (!std::exchange(opened_before_, true)) {
        // The program starting up took time of its own, none of the recording's.
        time_.stamp(stream_.start(), stream_.start());
        time_.set_speed(speed_);
        return;
    }
    // A later opening drops the lines whose time passed while the device was closed.
    while (const replay_line* line = stream_.next()) {
        if (line->steady >= time_.steady()) break;
        stream_.take();
    }
}

size_t replay_playback::waiting() {
    // A partly taken line counts only what is left: 4 of 9 bytes taken leaves 5. Otherwise the
    // next line counts whole, once due.
    if (taken_ < line_.size()) return line_.size() - taken_;
    const replay_line* next = stream_.next();
    return next && next->steady <= time_.steady() ? next->bytes.size() : 0;
}

size_t replay_playback::read(uint8_t* buffer, size_t wanted, double timeout) {
    const double deadline = time_.steady() + timeout;
    size_t got = take(buffer, wanted);
    // Each pass waits until the next line is due or the deadline comes; a timeout of 0 reads only
    // what is there.
    while (got < wanted && time_.steady() < deadline) {
        time_.wait_until(ends_at(deadline));
        got += take(buffer + got, wanted - got);
    }
    return got;
}

void replay_playback::wait(wake_signal& wake, double seconds) {
    if (waiting() == 0) time_.wait_until(ends_at(time_.steady() + seconds), &wake);
}

void replay_playback::purge() {
    line_.clear();
    taken_ = 0;
    // Only for a lidar, only before any recorded line was taken, and only once; the frame is
    // copied, not taken from the stream, so it still plays at its recorded time.
    if (!lidar_ || recording_taken_ || std::exchange(setup_frame_given_, true)) return;
    if (const replay_line* first = stream_.next()) line_ = first->bytes;
}

size_t replay_playback::take(uint8_t* buffer, size_t wanted) {
    size_t got = 0;
    while (got < wanted) {
        if (taken_ == line_.size()) {
            const replay_line* next = stream_.next();
            // Stops at the end of the recording or at a line not yet due.
            if (!next || next->steady > time_.steady()) break;
            replay_line line = stream_.take();
            time_.stamp(line.steady, line.time);
            line_ = std::move(line.bytes);
            taken_ = 0;
            recording_taken_ = true;
        }
        const size_t count = std::min(wanted - got, line_.size() - taken_);
        std::memcpy(buffer + got, line_.data() + taken_, count);
        got += count;
        taken_ += count;
    }
    return got;
}

std::optional<double> replay_playback::next_due() {
    if (const replay_line* next = stream_.next()) return next->steady;
    if (!std::exchange(end_set_, true)) {
        // Fires when the clock reaches the steady time of the session's end.
        time_.call_at(stream_.end_steady(), [this] {
            // Nothing more comes: the time goes on at its own pace, so a replay that has
            // ended costs no more than a silent sensor.
            time_.set_speed(1);
            if (on_end_) on_end_();
        });
    }
    return std::nullopt;
}

double replay_playback::ends_at(double deadline) {
    return std::min(deadline, next_due().value_or(std::numeric_limits<double>::infinity()));
}

}  // namespace halvenmark
