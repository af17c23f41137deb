#pragma once

#include "clock.h"
#include "end_request.h"

namespace halvenmark {

// The clock of a thread that may be told to end: the time is the given clock's, but a sleep
// ends at the end request and then throws end_requested. Every pause of every procedure on the
// thread is so bounded by the end, without a word about it in the procedure.
class ending_clock final : public clock {
public:
    ending_clock(clock& base, end_request& end) : base_(base), end_(end) {}
    double now() const override { return base_.now(); }
    double steady() const override { return base_.steady(); }
    void sleep(double seconds) override;
    void sleep_unless_woken(wake_signal& wake, double seconds) override;

private:
    clock& base_;
    end_request& end_;
};

}  // namespace halvenmark
