/*
 * Lists the journal's sessions for the chart's history chooser and opens the chosen one.
 * sessions() reads the journal afresh each time and records each row's session id in listed_.
 * open() maps a row back through that record, so a row number holds only against the latest
 * listing.
 */
#include "journal_history_library.h"

#include <algorithm>
#include <stdexcept>

#include "session_chart_history.h"
#include "session_listing.h"

namespace halvenmark {

journal_history_library::journal_history_library(std::string journal_path, const connected_sensor& sensor,
                                                 std::function<display_unit()> unit)
    : journal_path_(std::move(journal_path)), sensor_(sensor), unit_(std::move(unit)) {}

choice_request journal_history_library::sessions() {
    // An unreadable journal is reported with the message journal_unreadable gives, before any
    // reading starts.
    if (const std::string unreadable = journal_unreadable(journal_path_); !unreadable.empty())
        throw std::runtime_error(unreadable);
    journal_reader journal(journal_path_);
    std::vector<session_summary> all = journal.sessions();
    const std::string connected = sensor_.serial_number();
    // Stable, so each group keeps the journal's order, reversed: newest first.
    std::reverse(all.begin(), all.end());
    // Reversing, then partitioning stably: journal order A1, B1, A2 with sensor A connected gives
    // A2, A1, B1. With no sensor connected, nothing moves.
    std::stable_partition(all.begin(), all.end(), [&](const session_summary& s) {
        return !connected.empty() && s.identity.serial_number == connected;
    });
    choice_request request{
        "History", "Choose a recorded session to show on the chart.", session_headings(), {}};
    // listed_ is rebuilt in step with the rows, so row i always names listed_[i].
    listed_.clear();
    for (const session_summary& s : all) {
        listed_.push_back(s.id);
        request.rows.push_back(session_fields(s));
    }
    return request;
}

std::unique_ptr<UIElements::chart_history> journal_history_library::open(std::size_t row) {
    if (row >= listed_.size()) throw std::out_of_range("no such session in the list");
    // The display unit is read when the session is opened, not when it was listed.
    return std::make_unique<session_chart_history>(journal_path_, listed_[row], unit_());
}

}  // namespace halvenmark
