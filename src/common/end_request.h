#pragma once

#include <atomic>

#include "wake_signal.h"

namespace halvenmark {

// Thrown by a wait of the director's thread once the program is to end, so that the procedure
// waiting gives up at once, wherever it is. Deliberately not a std::exception: the procedures'
// own failure handling, which would try again or ask the operator, lets it pass; the
// director's cycle catches it.
struct end_requested {};

// The program's end, asked for from another thread (the window closing, a signal to the
// headless program) while the director may be in the middle of a long wait. Once asked, it
// stays asked.
class end_request {
public:
    // From any thread.
    void request() {
        asked_.store(true);
        signal_.signal();
    }
    bool requested() const { return asked_.load(); }
    void throw_if_requested() const {
        if (requested()) throw end_requested{};
    }
    // Signalled from the request on and never cleared: what the waits that sleep on a
    // wake_signal (a device's wait for bytes, the clock's sleeps) are given.
    wake_signal& signal() { return signal_; }

private:
    std::atomic<bool> asked_{false};
    wake_signal signal_;
};

}  // namespace halvenmark
