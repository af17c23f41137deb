#!/usr/bin/env python3
"""Builds a journal of one session of READINGS readings from one the program recorded, with SQL only.

The recorded file gives everything the program itself sets (page size, the log, the form,
tables, views and indexes). Its last session's accepted readings are repeated end to end as
one ended session of a sensor whose every line is a reading, a millisecond apart: the most a
journal holds of readings, and the most the summaries add to it. The journal has no
summaries of the session, as one written by another program: its first view builds them.

Usage: build_readings_journal.py RECORDED OUT READINGS
"""
import math
import os
import sys

from journal_copy import open_copy


def main():
    recorded, out, readings = sys.argv[1], sys.argv[2], int(float(sys.argv[3]))
    db, source = open_copy(recorded, out)
    db.execute("CREATE TEMP TABLE rec AS SELECT * FROM lines WHERE session = ? AND range_mm NOT NULL "
               "AND skipped = 0 ORDER BY id", (source,))
    db.execute("CREATE TEMP TABLE rec_session AS SELECT * FROM sessions WHERE id = ?", (source,))
    for table in ("lines", "unit_changes", "tank_changes", "sessions"):
        db.execute(f"DELETE FROM {table}")
    for table in ("reading_summaries", "summary_builds"):
        db.execute(f"DELETE FROM {table}")
    db.execute("PRAGMA incremental_vacuum")
    per_copy = db.execute("SELECT count(*) FROM temp.rec").fetchone()[0]
    copies = math.ceil(readings / per_copy)
    db.execute("CREATE TEMP TABLE copies(k INTEGER PRIMARY KEY)")
    db.executemany("INSERT INTO temp.copies VALUES(?)", [(k,) for k in range(copies)])
    start = db.execute("SELECT started FROM temp.rec_session").fetchone()[0]
    db.execute("BEGIN")
    db.execute(
        "INSERT INTO sessions(started, connection_name, serial_number, description, part_number, nickname, "
        "program_version) SELECT started, connection_name, serial_number, description, part_number, nickname, "
        "program_version FROM temp.rec_session")
    session = db.execute("SELECT max(id) FROM sessions").fetchone()[0]
    db.execute(
        "INSERT INTO lines(session, time, line, range_mm, unit, volume, recorded_after, skipped) "
        "SELECT ?1, ?2 + (c.k * ?3 + r.rowid - 1) * 0.001, r.line, r.range_mm, r.unit, r.volume, r.recorded_after, 0 "
        "FROM temp.copies AS c CROSS JOIN temp.rec AS r WHERE c.k * ?3 + r.rowid <= ?4 ORDER BY c.k, r.rowid",
        (session, start, per_copy, readings))
    first, last, count, end = db.execute("SELECT min(id), max(id), count(*), max(time) FROM lines").fetchone()
    db.execute(
        "UPDATE sessions SET ended = ?1, last_time = ?1, first_line = ?2, last_line = ?3, line_count = ?4, "
        "reading_count = ?4 WHERE id = ?5", (end, first, last, count, session))
    db.execute("COMMIT")
    db.execute("PRAGMA journal_mode=WAL")
    db.close()
    print(f"{out}: {os.path.getsize(out) / 2**20:.0f} MiB, session {session} of {count} readings "
          f"({(end - start) / 3600:.1f} h at 1000 a second)")


if __name__ == "__main__":
    main()
