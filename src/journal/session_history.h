#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "journal_reader.h"  // session_summary, journal_reader, journal_error
#include "reading_bucket.h"

namespace halvenmark {

class history_summaries;
class line_readings;

// What a stretch of a session's readings did: over first_time..last_time the range (in
// millimetres) went between its minimum and maximum (exact: no spike is lost), with the sums the
// statistics take; the lidar's brightness the same. One reading: first == last, min == max.
struct history_span {
    double first_time = 0;
    double last_time = 0;
    value_summary range;                      // its count is the span's readings
    std::optional<value_summary> brightness;  // none for sensors other than the lidar
};

struct history_view {
    std::vector<history_span> spans;  // oldest first, not overlapping
    bool raw = false;                 // each span is one reading
};

// One session of a journal, read for drawing. Opens nothing itself: it reads through
// `journal` (opened read-only, so it can read while the window program writes). Where the
// session's summaries are missing or do not match its counts, the first view builds them
// (kept in the journal where it can be written, else for this reader alone). Throws
// journal_error on failure; an unknown session is journal_error too, with a clear message.
class session_history {
public:
    session_history(journal_reader& journal, int64_t session);
    ~session_history();

    const session_summary& session() const;
    bool lidar() const;  // its readings carry a brightness
    // A session recorded by an older version, or whose lines another program changed, has its
    // summaries built at its first view. This builds a bounded step of them ahead of it, kept
    // as it is made, and gives the share that is built (1: ready), so a viewer can say how far
    // the build is and stop it.
    double prepare_step();
    // Time of the session's first and last accepted reading; none without readings.
    std::optional<std::pair<double, double>> reading_times();

    // The readings whose time lies in from..to, for a chart `columns` pixel columns wide: the
    // coarsest summary level that still gives at least two spans a column, or the readings
    // themselves when fewer than that many lie in the range. Never reads more than it shows.
    history_view view(double from, double to, int columns);

private:
    journal_reader& journal_;
    session_summary session_;
    std::unique_ptr<history_summaries> summaries_;
    std::unique_ptr<line_readings> readings_;
};

}  // namespace halvenmark
