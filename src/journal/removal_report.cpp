/*
 * Collects what retention took out, per session. Partial trims are summed into one entry per
 * session, kept in first-seen order. A session removed whole drops its trim entry and joins the
 * list of whole sessions, which texts reports in one line ahead of the trims.
 */
#include "removal_report.h"

#include <algorithm>

namespace halvenmark {

void removal_report::lines_removed(int64_t session, removed_lines removed) {
    const auto known = std::find_if(trimmed_.begin(), trimmed_.end(),
                                    [&](const auto& entry) { return entry.first == session; });
    if (known == trimmed_.end()) {
        trimmed_.emplace_back(session, removed);
        return;
    }
    // A later trim of the same session adds to its existing entry, so each session gets only one
    // trim line.
    known->second.lines += removed.lines;
    known->second.readings += removed.readings;
}

void removal_report::session_removed(int64_t session) {
    std::erase_if(trimmed_, [&](const auto& entry) { return entry.first == session; });
    sessions_.push_back(session);
}

std::vector<std::string> removal_report::texts(const journal_limits& limits) const {
    const std::string within = " to stay within " + limits.text();
    std::vector<std::string> said;
    if (!sessions_.empty()) {
        std::string numbers;
        for (int64_t id : sessions_) numbers += (numbers.empty() ? "" : ", ") + std::to_string(id);
        // One session reads "removed session 5 …", while several read "removed sessions 3, 4 …".
        said.push_back("removed session" + std::string(sessions_.size() > 1 ? "s " : " ") + numbers + within);
    }
    for (const auto& [session, removed] : trimmed_)
        said.push_back("removed the oldest " + std::to_string(removed.lines) + " lines (" +
                       std::to_string(removed.readings) + " readings) of session " + std::to_string(session) +
                       within);
    return said;
}

}  // namespace halvenmark
