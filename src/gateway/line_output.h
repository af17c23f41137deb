#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

#include "clock.h"

namespace halvenmark {

// Headless mode's standard output: whole lines, from any thread, each written and flushed at
// once, so the director's own diagnostics never cut into them.
class line_output {
public:
    line_output(std::ostream& out, clock& time) : out_(out), time_(time) {}

    // The line as it stands.
    void write(std::string_view line);
    // The line after the current time: what headless mode tells the operator.
    void log(std::string_view text);

private:
    std::mutex mutex_;
    std::ostream& out_;
    clock& time_;
};

}  // namespace halvenmark
