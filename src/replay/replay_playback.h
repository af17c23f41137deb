#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "replay_clock.h"
#include "replay_stream.h"
#include "wake_signal.h"

namespace halvenmark {

// What the replayed sensor sends, shared by every opening of it. The recording plays on
// whether the device is open or not, as a sensor's output does: what comes while it is closed
// is lost. A recorded line becomes readable when its time has come on the replay's clock, and
// the clock shows its recorded arrival from the moment the program takes its first byte. Only
// the line being taken is in the receive queue: the next waits until the program has it all.
//
// The program sets a sensor up before its session begins, and nothing of that is recorded. An
// ultrasonic sensor's set-up reads nothing; the lidar's set-up scans for the rate at which a
// data frame comes, and gets one after its purge: the first recorded frame, once, before the
// recording starts. Commands written to the device go nowhere: a recording cannot answer.
//
// Lives on the director's thread.
class replay_playback {
public:
    replay_playback(replay_stream& stream, replay_clock& time, double speed, bool lidar);

    // Run once, when the replay reaches the end of the session.
    void on_end(std::function<void()> told) { on_end_ = std::move(told); }

    // The device is opened. The recording starts at the first opening, at the speed asked for.
    void opened();
    // Bytes that can be read now.
    size_t waiting();
    // As the driver reads: until `wanted` bytes are in or `timeout` seconds have passed.
    size_t read(uint8_t* buffer, size_t wanted, double timeout);
    // Until bytes can be read, `wake` is signalled or `seconds` pass.
    void wait(wake_signal& wake, double seconds);
    void purge();

private:
    // Takes up to `wanted` readable bytes.
    size_t take(uint8_t* buffer, size_t wanted);
    // When the next line becomes readable; none after the last.
    std::optional<double> next_due();
    double ends_at(double deadline);

    replay_stream& stream_;
    replay_clock& time_;
    const double speed_;
    const bool lidar_;
    std::function<void()> on_end_;
    bool opened_before_ = false;
    bool recording_taken_ = false;  // a recorded line has been taken
    bool setup_frame_given_ = false;
    bool end_set_ = false;
    // The line being taken, and how much of it is.
    std::string line_;
    size_t taken_ = 0;
};

}  // namespace halvenmark
