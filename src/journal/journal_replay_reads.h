#pragma once

#include <cstdint>
#include <string_view>

#include "journal_reader.h"

namespace halvenmark {

// Every line of one session in the order it arrived, the lines the director passed over
// included, with what it made of each: what a replay feeds through the receive path again.
// Only the lines with ids from `first_id` to `last_id`, so a long session is read in short
// statements: one held open for the length of a replay would keep a writing program's log
// from being checkpointed.
class every_session_line {
public:
    every_session_line(journal_reader& journal, int64_t session, int64_t first_id, int64_t last_id);
    bool next() { return statement_.step(); }

    int64_t id() const { return statement_.whole(0); }
    double time() const { return statement_.real(1); }
    std::string_view line() const { return statement_.text(2); }
    // A reading line that came too soon after the last accepted reading.
    bool skipped() const { return statement_.whole(3) != 0; }
    // A line the director accepted as a reading.
    bool accepted() const { return !statement_.is_null(4); }

private:
    sqlite_statement statement_;
};

// The unit and the tank in force when a session began: its first unit change, and its first
// tank change that names a shape (the window sends its tank entries a moment after the start,
// until then the director holds none).
struct starting_settings {
    journal_setting setting;
    bool tank_known = false;
    // The unit or the tank changed after those.
    bool changed_later = false;
};
starting_settings settings_at_start(journal_reader& journal, int64_t session);

}  // namespace halvenmark
