#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "journal_retention.h"

namespace halvenmark {

// Lines taken out of a session.
struct removed_lines {
    int64_t lines = 0;
    int64_t readings = 0;
};

// What removal took out of the journal, for the lines that say so.
class removal_report {
public:
    void lines_removed(int64_t session, removed_lines removed);
    // `session` is gone whole: its lines are no longer told apart.
    void session_removed(int64_t session);
    bool empty() const { return sessions_.empty() && trimmed_.empty(); }
    // "removed sessions 3, 4 to stay within 1024 MiB and 90 days" for the sessions gone whole,
    // then "removed the oldest 8192 lines (8190 readings) of session 7 to stay within …" for
    // each session that lost lines and stays.
    std::vector<std::string> texts(const journal_limits& limits) const;

private:
    std::vector<int64_t> sessions_;
    std::vector<std::pair<int64_t, removed_lines>> trimmed_;
};

}  // namespace halvenmark
