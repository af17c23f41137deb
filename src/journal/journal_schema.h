#pragma once

#include "sqlite_db.h"

namespace halvenmark {

// Sets a writing connection up (write-ahead log, synced commits) and creates the tables in
// a new journal. Throws journal_error when the file cannot be used, among others when it
// was written by a newer program.
void prepare_journal(sqlite_db& db);

// Checks that a journal opened for reading is one this program can read.
void check_journal_version(sqlite_db& db);

// The form of the journal this program writes.
inline constexpr int64_t current_journal_version = 3;

// The index of readings by session and time, which a journal brought from form 1 or 2 lacks
// until it is built.
bool has_readings_index(sqlite_db& db);
void create_readings_index(sqlite_db& db);

}  // namespace halvenmark
