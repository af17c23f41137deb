#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "journal_batch.h"
#include "sqlite_db.h"

namespace halvenmark {

// A session as the journal lists it.
struct session_summary {
    int64_t id = 0;
    double started = 0;
    std::optional<double> ended;  // none: unfinished
    double last_time = 0;         // of its last line; its start before any
    session_identity identity;
    int64_t line_count = 0;
    int64_t reading_count = 0;
    std::optional<int64_t> first_line;
    std::optional<int64_t> last_line;
};

// A journal opened for reading only, so that it can be read while the window program
// writes it. Every failure throws journal_error.
class journal_reader {
public:
    explicit journal_reader(const std::string& path);

    std::vector<session_summary> sessions();
    std::optional<session_summary> session(int64_t id);
    // The unit and tank in force at the session's end (the last change of each).
    journal_setting final_setting(int64_t id);
    // The tank changes of a session in the order they were made, each with its time; the
    // first is the tank at its start.
    std::vector<std::pair<double, journal_setting>> tank_changes(int64_t id);
    sqlite_db& db() { return db_; }
    // The form of the file: a journal of the first form is read as it is, unchanged.
    int64_t version() const { return version_; }

private:
    sqlite_db db_;
    int64_t version_ = 0;
};

// Why the journal at `journal_path` cannot be read, in a few words ("no journal at ..."); empty
// when it is there to be opened.
std::string journal_unreadable(const std::string& journal_path);

// The lines of one session as the director recorded them, oldest first (the lines it skipped
// left out); with `readings_only`, the accepted readings alone.
class session_lines {
public:
    session_lines(journal_reader& journal, const session_summary& session, bool readings_only);
    bool next() { return statement_.step(); }

    double time() const { return statement_.real(0); }
    std::string_view line() const { return statement_.text(1); }
    bool is_reading() const { return !statement_.is_null(2); }
    // Of a reading only:
    number_value range_mm() const { return statement_.number(2); }
    display_unit unit() const;
    number_value volume() const { return statement_.number(4); }
    double recorded() const { return time() + statement_.real(5); }

private:
    sqlite_statement statement_;
};

}  // namespace halvenmark
