#pragma once

#include <memory>
#include <string>

#include "sqlite_db.h"

namespace halvenmark {

// Opens the journal at `path` for writing, creating it when missing. A file that is damaged
// or no database at all is moved aside (see move_aside) and a new journal is started in its
// place; `note` then says so. Throws journal_error when no journal can be had.
std::unique_ptr<sqlite_db> open_journal_for_writing(const std::string& path, std::string& note);

// Renames the file with its date (of its last change, local time), and its write-ahead log
// and shared-memory files with it, never over an existing file: "journal.sqlite" becomes
// "journal-damaged-20240131-120000.sqlite", or "...-2.sqlite" when that is taken. Returns
// the new name; throws journal_error when the file cannot be moved.
std::string move_aside(const std::string& path);

}  // namespace halvenmark
