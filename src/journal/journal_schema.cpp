#include "journal_schema.h"

#include <sqlite3.h>

namespace halvenmark {

namespace {

constexpr int64_t journal_version = 1;

// One row per connection to a sensor. A session whose program ended without saying so (a
// crash, a power cut) keeps `ended` empty: it is unfinished. `first_line`..`last_line` is
// the range of line ids it wrote, so its lines are found without an index of their own;
// `line_count` and `reading_count` are kept with every commit.
//
// One row per line taken from the sensor, as received. An accepted reading adds what its
// reading record holds: the range as parsed (whole or fractional, as the number came), the
// display unit (0 mm, 1 cm, 2 in), the recorded fill volume (whole or fractional) and the
// time the reading was recorded, as an offset from the line's arrival. Those columns take
// no type, so a whole number stays whole; a stream-only line leaves them empty, which costs
// a byte each.
//
// Unit and tank changes, each with its time; the first of each is the session's start.
constexpr const char* schema = R"(
CREATE TABLE sessions(
    id INTEGER PRIMARY KEY,
    started REAL NOT NULL,
    ended REAL,
    last_time REAL,
    connection_name TEXT NOT NULL,
    serial_number TEXT NOT NULL,
    description TEXT NOT NULL,
    part_number TEXT NOT NULL,
    nickname TEXT NOT NULL,
    program_version TEXT NOT NULL,
    first_line INTEGER,
    last_line INTEGER,
    line_count INTEGER NOT NULL DEFAULT 0,
    reading_count INTEGER NOT NULL DEFAULT 0);
CREATE TABLE lines(
    id INTEGER PRIMARY KEY,
    session INTEGER NOT NULL,
    time REAL NOT NULL,
    line BLOB NOT NULL,
    range_mm,
    unit INTEGER,
    volume,
    recorded_after REAL);
CREATE TABLE unit_changes(
    id INTEGER PRIMARY KEY,
    session INTEGER NOT NULL,
    time REAL NOT NULL,
    unit INTEGER NOT NULL,
    unit_text TEXT NOT NULL);
CREATE INDEX unit_changes_by_session ON unit_changes(session);
CREATE TABLE tank_changes(
    id INTEGER PRIMARY KEY,
    session INTEGER NOT NULL,
    time REAL NOT NULL,
    height REAL NOT NULL,
    width REAL NOT NULL,
    length REAL NOT NULL,
    max_fill REAL NOT NULL,
    type TEXT NOT NULL,
    tank_mode INTEGER NOT NULL,
    volume REAL NOT NULL);
CREATE INDEX tank_changes_by_session ON tank_changes(session);
)";

}  // namespace

void check_journal_version(sqlite_db& db) {
    const int64_t version = db.query_whole("PRAGMA user_version");
    if (version > journal_version)
        throw journal_error(SQLITE_ERROR, "the journal was written by a newer version of the program (form " +
                                              std::to_string(version) + ")");
}

void prepare_journal(sqlite_db& db) {
    // Reading the schema is what finds a file that is no database.
    check_journal_version(db);
    // Removed sessions give their pages back to the file system. This takes effect only in
    // a new file, before its first page is written.
    db.exec("PRAGMA auto_vacuum=INCREMENTAL");
    // Synced commits: a commit survives a power cut, not only a crash. There is one commit
    // a second at most, on the journal's own thread.
    if (db.query_text("PRAGMA journal_mode=WAL") != "wal")
        throw journal_error(SQLITE_ERROR, "the journal cannot keep a write-ahead log");
    db.exec("PRAGMA synchronous=FULL");
    // The log is kept small after each checkpoint.
    db.exec("PRAGMA journal_size_limit=8388608");
    // Appending touches few pages again; a small cache keeps the program's memory small
    // over a long run.
    db.exec("PRAGMA cache_size=-256");
    // Writing the schema is also what proves the folder and the file writable.
    db.exec("BEGIN IMMEDIATE");
    try {
        if (db.query_whole("PRAGMA user_version") == 0 &&
            db.query_whole("SELECT count(*) FROM sqlite_schema") == 0) {
            db.exec(schema);
            db.exec("PRAGMA user_version=1");
        }
        db.exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace halvenmark
