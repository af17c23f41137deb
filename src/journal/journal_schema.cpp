#include "journal_schema.h"

#include <sqlite3.h>

#include "summary_table.h"

namespace halvenmark {

namespace {

// docs/journal.md describes every table, column and view for those who read the file
// directly; what follows says only why it is built so.
//
// Session ids are never reused (AUTOINCREMENT): a reader holding a number, or a program still
// writing a session that another one's limits removed, never meets someone else's session
// under it. `first_line`..`last_line` is the range of line ids a session wrote, so its lines
// are found without an index of their own. A line is TEXT when it is valid UTF-8, a BLOB
// otherwise. The reading columns take no type, so a whole number stays whole; a line that is
// no reading leaves them empty, which costs a byte each. `skipped` marks a reading line the
// director passed over because it came too soon after the last accepted reading.
constexpr const char* sessions_table = R"(
CREATE TABLE sessions(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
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
)";

// The other tables, made after `sessions`.
constexpr const char* tables = R"(
CREATE TABLE lines(
    id INTEGER PRIMARY KEY,
    session INTEGER NOT NULL,
    time REAL NOT NULL,
    line BLOB NOT NULL,
    range_mm,
    unit INTEGER,
    volume,
    recorded_after REAL,
    skipped INTEGER NOT NULL DEFAULT 0);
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

// A span of time within a session is found among its readings without reading its other
// lines: for a fast sensor they are most of its lines, and the index leaves them out. It
// holds what a reading's time, range and unit are made of, so that such a query reads the
// index alone: each of a fast sensor's readings lies on a page of its own in `lines`. (Some
// 45 bytes a reading; a sensor whose every line is a reading pays that on each.)
constexpr const char* readings_index = R"(
CREATE INDEX lines_readings_by_time ON lines(session, time + recorded_after, time, recorded_after, range_mm, unit)
    WHERE range_mm IS NOT NULL;
)";

// What a reader without our code wants: times in ISO 8601 UTC, the sensor by name, the unit
// by name. Lines written before these views were BLOBs; the views show every line as text.
// A session's lines are reached through its line range, and its readings' time through the
// index above (the same expression), so one session is read without scanning the others.
constexpr const char* views = R"(
CREATE VIEW sessions_view AS SELECT
    id AS session,
    strftime('%Y-%m-%dT%H:%M:%fZ', started, 'unixepoch') AS started,
    strftime('%Y-%m-%dT%H:%M:%fZ', ended, 'unixepoch') AS ended,
    CASE WHEN ended IS NULL THEN 'unfinished' ELSE 'ended' END AS state,
    serial_number AS sensor, nickname, description, part_number, program_version,
    line_count AS lines, reading_count AS readings
    FROM sessions;
CREATE VIEW readings_view AS SELECT
    l.session,
    strftime('%Y-%m-%dT%H:%M:%fZ', l.time + l.recorded_after, 'unixepoch') AS time,
    l.time + l.recorded_after AS unix_time,
    s.serial_number AS sensor, s.nickname,
    l.range_mm,
    CASE l.unit WHEN 0 THEN 'mm' WHEN 1 THEN 'cm' WHEN 2 THEN 'in' END AS unit,
    l.volume AS volume_litres,
    CAST(l.line AS TEXT) AS line
    FROM sessions AS s JOIN lines AS l ON l.id BETWEEN s.first_line AND s.last_line AND l.session = s.id
    WHERE l.range_mm IS NOT NULL;
CREATE VIEW lines_view AS SELECT
    l.id AS line_id, l.session,
    strftime('%Y-%m-%dT%H:%M:%fZ', l.time, 'unixepoch') AS time,
    l.time AS unix_time,
    s.serial_number AS sensor,
    CASE WHEN l.range_mm IS NOT NULL THEN 'reading' WHEN l.skipped THEN 'skipped' ELSE 'line' END AS kind,
    CAST(l.line AS TEXT) AS line
    FROM sessions AS s JOIN lines AS l ON l.id BETWEEN s.first_line AND s.last_line AND l.session = s.id;
)";

// From the second form: the index of readings by time, and the views made anew above it.
constexpr const char* from_version_2 = R"(
DROP VIEW sessions_view;
DROP VIEW readings_view;
DROP VIEW lines_view;
)";

// From the first form: sessions take AUTOINCREMENT, its counter starting past every number
// any row ever used; rows of removed sessions that an earlier version left behind go;
// `tank_changes.max_fill` held the offset (height minus max fill height) and now holds the
// max fill height as given; lines gain `skipped`.
// `sessions` is renamed to `sessions_v1` and made anew before this runs.
constexpr const char* from_version_1 = R"(
INSERT INTO sessions SELECT * FROM sessions_v1;
DROP TABLE sessions_v1;
DELETE FROM sqlite_sequence WHERE name = 'sessions';
INSERT INTO sqlite_sequence(name, seq) SELECT 'sessions', max(
    (SELECT coalesce(max(id), 0) FROM sessions), (SELECT coalesce(max(session), 0) FROM lines),
    (SELECT coalesce(max(session), 0) FROM unit_changes), (SELECT coalesce(max(session), 0) FROM tank_changes));
DELETE FROM lines WHERE session NOT IN (SELECT id FROM sessions);
DELETE FROM unit_changes WHERE session NOT IN (SELECT id FROM sessions);
DELETE FROM tank_changes WHERE session NOT IN (SELECT id FROM sessions);
UPDATE tank_changes SET max_fill = height - max_fill;
ALTER TABLE lines ADD COLUMN skipped INTEGER NOT NULL DEFAULT 0;
)";

// An older journal gains the index of readings by time later, on the journal's own thread
// (journal_catch_up): over a large file it takes long, and an end asked for meanwhile cuts it
// short. Its sessions gain their summaries there too, a step at a time. The summaries' tables
// came without a new form: a program of form 3 that knows nothing of them still reads and
// writes the journal, and what it writes is summarised anew here, its counts no longer
// matching the summaries.
void create_or_migrate(sqlite_db& db) {
    const int64_t version = db.query_whole("PRAGMA user_version");
    if (version == 0 && db.query_whole("SELECT count(*) FROM sqlite_schema") == 0) {
        db.exec(sessions_table);
        db.exec(tables);
        create_readings_index(db);
        db.exec(views);
    } else if (version == 1) {
        db.exec("ALTER TABLE sessions RENAME TO sessions_v1");
        db.exec(sessions_table);
        db.exec(from_version_1);
        db.exec(views);
    } else if (version == 2) {
        db.exec(from_version_2);
        db.exec(views);
    } else if (version != 3) {
        return;
    }
    create_summary_tables(db, "main");
    db.exec("PRAGMA user_version=3");
}

}  // namespace

bool has_readings_index(sqlite_db& db) {
    return db.query_whole(
               "SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name = "
               "'lines_readings_by_time'") != 0;
}

void create_readings_index(sqlite_db& db) { db.exec(readings_index); }

void check_journal_version(sqlite_db& db) {
    const int64_t version = db.query_whole("PRAGMA user_version");
    if (version > current_journal_version)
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
    // The log stays small beside the file: it is copied into the file once it holds 192
    // pages (768 KiB), and cut back to that when it starts anew, also after a removal step
    // wrote more; so file and log together stay within the size limit and a MiB. Each copy
    // costs two syncs: no more often than that.
    db.exec("PRAGMA wal_autocheckpoint=192");
    db.exec("PRAGMA journal_size_limit=786432");
    // Appending touches few pages again; a small cache keeps the program's memory small
    // over a long run.
    db.exec("PRAGMA cache_size=-256");
    // Writing the schema is also what proves the folder and the file writable.
    db.exec("BEGIN IMMEDIATE");
    try {
        create_or_migrate(db);
        db.exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

}  // namespace halvenmark
