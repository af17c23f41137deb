#!/usr/bin/env python3
"""Builds a journal of about SIZE MiB from one the program recorded, with SQL only.

The recorded file gives everything the program itself sets: page size, auto-vacuum, the log,
the form, the tables, views and indexes. Its last session is copied SESSIONS times (default
30), one session a day, the last one ending a day before now; each copy repeats the recorded
lines end to end, times shifted, until the sessions together reach the size. Every session
is ended, with its line range and counts as the program writes them.

Usage: build_full_journal.py RECORDED OUT SIZE_MIB [SESSIONS]
"""
import math
import os
import sys
import time

from journal_copy import open_copy

DAY = 86400.0


def main():
    recorded, out, size_mib = sys.argv[1], sys.argv[2], float(sys.argv[3])
    sessions = int(sys.argv[4]) if len(sys.argv) > 4 else 30
    db, source = open_copy(recorded, out)
    for table, key in (("lines", "session"), ("unit_changes", "session"), ("tank_changes", "session"),
                       ("sessions", "id")):
        db.execute(f"CREATE TEMP TABLE rec_{table} AS SELECT * FROM {table} WHERE {key} = ? ORDER BY id", (source,))
        db.execute(f"DELETE FROM {table}")
    db.execute("PRAGMA incremental_vacuum")
    t0, t1, lines, readings = db.execute(
        "SELECT min(time), max(time), count(*), count(range_mm) FROM temp.rec_lines").fetchone()
    span = t1 - t0 + 0.001
    page_bytes = db.execute("PRAGMA page_size").fetchone()[0]
    bytes_per_line = os.path.getsize(recorded) / lines
    per_session = max(1, round(size_mib * 2**20 / bytes_per_line / sessions))
    copies = math.ceil(per_session / lines)
    db.execute("CREATE TEMP TABLE copies(k INTEGER PRIMARY KEY)")
    db.executemany("INSERT INTO temp.copies VALUES(?)", [(k,) for k in range(copies)])
    first_start = math.floor(time.time() / DAY) * DAY - sessions * DAY
    for day in range(sessions):
        start = first_start + day * DAY + 8 * 3600
        build_session(db, start, t0, span, lines, per_session)
    db.execute("PRAGMA journal_mode=WAL")
    db.close()
    size = os.path.getsize(out)
    print(f"{out}: {size / 2**20:.0f} MiB, {sessions} sessions of {per_session} lines "
          f"({per_session / lines * span / 60:.0f} min each), {page_bytes}-byte pages")


def build_session(db, start, t0, span, lines, per_session):
    db.execute("BEGIN")
    db.execute(
        "INSERT INTO sessions(started, connection_name, serial_number, description, part_number, nickname, "
        "program_version) SELECT ?, connection_name, serial_number, description, part_number, nickname, "
        "program_version FROM temp.rec_sessions", (start,))
    session = db.execute("SELECT max(id) FROM sessions").fetchone()[0]
    before = db.execute("SELECT coalesce(max(id), 0) FROM lines").fetchone()[0]
    db.execute(
        "INSERT INTO lines(session, time, line, range_mm, unit, volume, recorded_after, skipped) "
        "SELECT ?1, ?2 + (r.time - ?3) + c.k * ?4, r.line, r.range_mm, r.unit, r.volume, r.recorded_after, "
        "r.skipped FROM temp.copies AS c CROSS JOIN temp.rec_lines AS r WHERE c.k * ?5 + r.rowid <= ?6 "
        "ORDER BY c.k, r.rowid", (session, start, t0, span, lines, per_session))
    last, count, readings, end = db.execute(
        "SELECT max(id), count(*), count(range_mm), max(time) FROM lines WHERE id > ?", (before,)).fetchone()
    for table in ("unit_changes", "tank_changes"):
        columns = [row[1] for row in db.execute(f"PRAGMA table_info({table})") if row[1] not in ("id", "session", "time")]
        listed = ", ".join(columns)
        db.execute(f"INSERT INTO {table}(session, time, {listed}) SELECT ?, ?, {listed} FROM temp.rec_{table}",
                   (session, start))
    db.execute(
        "UPDATE sessions SET ended = ?1, last_time = ?1, first_line = ?2, last_line = ?3, line_count = ?4, "
        "reading_count = ?5 WHERE id = ?6", (end, before + 1, last, count, readings, session))
    db.execute("COMMIT")


if __name__ == "__main__":
    main()
