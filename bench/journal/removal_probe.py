#!/usr/bin/env python3
"""One start of the headless program on a full journal, watched from outside.

The program runs in FOLDER (its journal in FOLDER/Data) on the simulated lidar with the given
size limit. The probe timestamps every line the program prints, polls the journal's file and
log sizes and, read-only, the newest session, and ends the program as MODE says:

  remove  waits for "Journal: removed", then 2 s more, then SIGTERM
  term    SIGTERM AT seconds after the start (the removal under way)
  kill    SIGKILL AT seconds after the start

It prints one line of figures, KEY=VALUE, times in seconds from the start.

Usage: removal_probe.py MODE FOLDER PROGRAM LIMIT SCENARIO SERIAL [AT]
"""
import bisect
import calendar
import os
import re
import signal
import sqlite3
import subprocess
import sys
import threading
import time

GIVE_UP_S = 400  # the longest wait for a removal
ENDING_GIVE_UP_S = 120  # and for the end after a signal: then SIGKILL


class printed_lines(threading.Thread):
    """What the program says, each line with the moment it came."""

    def __init__(self, stream, start):
        super().__init__(daemon=True)
        self.stream, self.start_at, self.lines = stream, start, []

    def run(self):
        for raw in self.stream:
            self.lines.append((time.monotonic() - self.start_at, raw.decode(errors="replace").rstrip("\n")))

    def first(self, pattern):
        return next((t for t, line in list(self.lines) if re.search(pattern, line)), None)

    def reading_times(self):
        """The times of the readings printed, in seconds since the epoch."""
        found = []
        for _, line in list(self.lines):
            m = re.match(r"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)(\.\d{3})Z \S+ \d+ mm", line)
            if m:
                found.append(calendar.timegm(time.strptime(m.group(1), "%Y-%m-%dT%H:%M:%S")) + float(m.group(2)))
        return found


def newest_readings(journal, after_line):
    """The times of the readings journalled after line `after_line`, sorted."""
    db = sqlite3.connect(f"file:{journal}?mode=ro", uri=True, timeout=30)
    rows = db.execute("SELECT time + recorded_after FROM lines WHERE id > ? AND range_mm IS NOT NULL",
                      (after_line,)).fetchall()
    db.close()
    return sorted(row[0] for row in rows)


def journalled(kept, printed):
    """Whether a reading printed to the millisecond is among those kept."""
    i = bisect.bisect_left(kept, printed - 0.0015)
    return i < len(kept) and kept[i] <= printed + 0.0015


def newest_session_readings(db, after_session):
    row = db.execute("SELECT reading_count FROM sessions WHERE id > ? ORDER BY id DESC LIMIT 1",
                     (after_session,)).fetchone()
    return row[0] if row else 0


def size(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


def main():
    mode, folder, program, limit, scenario, serial = sys.argv[1:7]
    at = float(sys.argv[7]) if len(sys.argv) > 7 else 0
    journal = os.path.join(folder, "Data", "journal.sqlite")
    with sqlite3.connect(f"file:{journal}?mode=ro", uri=True) as db:
        last_session, last_line = db.execute("SELECT max(id), (SELECT max(id) FROM lines) FROM sessions").fetchone()
    env = dict(os.environ, HALVENMARK_SIM_SCENARIO=scenario)
    start = time.monotonic()
    child = subprocess.Popen([program, "--headless", "--simulate", "--sensor", serial, "--journal-max-size", limit],
                             cwd=folder, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    said = printed_lines(child.stdout, start)
    said.start()
    reader = sqlite3.connect(f"file:{journal}?mode=ro", uri=True, isolation_level=None, timeout=1)
    peak_log = peak_total = 0
    first_on_disk = signalled = None
    removed_seen = None
    while child.poll() is None:
        now = time.monotonic() - start
        log = size(journal + "-wal")
        peak_log = max(peak_log, log)
        peak_total = max(peak_total, log + size(journal))
        if first_on_disk is None and signalled is None:
            try:
                if newest_session_readings(reader, last_session) > 0:
                    first_on_disk = now
            except sqlite3.Error:
                pass
        if signalled is None:
            if mode == "remove":
                removed_seen = removed_seen or said.first(r"Journal: removed")
                if removed_seen is not None and now >= removed_seen + 2 or now >= GIVE_UP_S:
                    child.send_signal(signal.SIGTERM)
                    signalled = now
            elif now >= at:
                child.send_signal(signal.SIGKILL if mode == "kill" else signal.SIGTERM)
                signalled, signalled_wall = now, time.time()
            if signalled is not None:
                # The program, the last to close the journal, takes its log with it.
                reader.close()
        elif now - signalled >= ENDING_GIVE_UP_S:
            child.kill()
        time.sleep(0.02)
    ended = time.monotonic() - start
    said.join(timeout=5)
    figures = {
        "first_printed": said.first(r" mm "),
        "first_on_disk": first_on_disk,
        "removed": said.first(r"Journal: removed"),
        "peak_log_mib": peak_log / 2**20,
        "peak_file_and_log_mib": peak_total / 2**20,
        "signalled": signalled,
        "exit_after_signal": ended - signalled if signalled is not None else None,
        "exit_status": child.returncode,
        "file_mib": size(journal) / 2**20,
        "log_mib_after": size(journal + "-wal") / 2**20,
    }
    if mode == "kill":
        printed = said.reading_times()
        kept = newest_readings(journal, last_line)
        # What was printed more than a second before the kill must be on disk.
        figures.update(printed_readings=len(printed), journalled_readings=len(kept),
                       lost_older_than_1s=sum(1 for t in printed if t <= signalled_wall - 1 and not journalled(kept, t)))
        with sqlite3.connect(f"file:{journal}?mode=ro", uri=True) as db:
            figures["opens"] = db.execute("SELECT count(*) FROM sessions").fetchone()[0] > 0
    for line in said.lines:
        if "Journal" in line[1]:
            print(f"# {line[0]:.2f} s: {line[1][:150]}")
    print(" ".join(f"{k}={v:.2f}" if isinstance(v, float) else f"{k}={v}" for k, v in figures.items()))


if __name__ == "__main__":
    main()
