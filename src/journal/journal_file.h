#pragma once

#include <memory>
#include <string>

#include "sqlite_db.h"

namespace halvenmark {

// How long a writer's call waits for another program's lock before it fails as busy.
inline constexpr int writer_busy_wait_ms = 1000;

// Opens the journal at `path` for writing, creating it when missing. A file that is damaged
// or no database at all is set aside in its folder with the local date and time of `now`
// ("journal.sqlite.2024-01-31_12-00-00", its write-ahead log and shared memory beside it),
// never over another file, and a new journal is started in its place; `note` then says so.
// Throws journal_error when no journal can be had.
std::unique_ptr<sqlite_db> open_journal_for_writing(const std::string& path, double now, std::string& note);

}  // namespace halvenmark
