/*
 * Writes whole lines to a shared stream under a mutex, and prefixes log lines with the clock's
 * time in ISO UTC form.
 */
#include "line_output.h"

#include "reading_report.h"

namespace halvenmark {

void line_output::write(std::string_view line) {
    // The newline is added before locking, so each line goes out in one insertion and lines from
    // different threads never interleave.
    std::string whole(line);
    whole += '\n';
    std::lock_guard lock(mutex_);
    out_ << whole << std::flush;
}

void line_output::log(std::string_view text) { write(iso_utc_time(time_.now()) + " " + std::string(text)); }

}  // namespace halvenmark
