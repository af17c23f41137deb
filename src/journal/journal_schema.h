#pragma once

#include "sqlite_db.h"

namespace halvenmark {

// Sets a writing connection up (write-ahead log, synced commits) and creates the tables in
// a new journal. Throws journal_error when the file cannot be used, among others when it
// was written by a newer program.
void prepare_journal(sqlite_db& db);

// Checks that a journal opened for reading is one this program can read.
void check_journal_version(sqlite_db& db);

}  // namespace halvenmark
