#!/usr/bin/env bash
# The journal at full size: journals of about 100 MiB, 1 GiB and 3 GiB built with SQL from a
# session the program recorded (the simulated lidar at 1000 frames/s, headless), then for each:
# one hour of one session through readings_view, and three starts of the program with
# --journal-max-size at half the file: one left to finish removing (time to the first reading
# printed and on disk, to "removed", the peak of the log and of file plus log, the file after),
# one sent SIGTERM during the removal (time to exit), one killed with SIGKILL during the removal
# (readings printed more than a second before the kill but not in the journal). Prints figures;
# asserts nothing. The journals go in WORK (default: a new folder under $TMPDIR), removed at
# the end; 3 GiB needs some 10 GiB free.
# Usage: bench/journal/full_size.sh [BIN_DIR] [SIZES_MIB]   (defaults: build/bin "100 1024 3072")
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin_dir="$(cd "${1:-$here/../../build/bin}" && pwd)"
sizes="${2:-100 1024 3072}"
scenario="$here/../desktop/scenario_lidar_1000.json"
serial=KD214B01
work="$(mktemp -d "${WORK:-${TMPDIR:-/tmp}}/full_size.XXXXXX")"
trap 'rm -rf "$work"' EXIT

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); program $bin_dir/halvenmark"

# A real session: 20 s of the lidar, journalled by the program itself.
mkdir -p "$work/recorded/Data"
(cd "$work/recorded" && HALVENMARK_SIM_SCENARIO="$scenario" exec timeout -s TERM 20 "$bin_dir/halvenmark" \
  --headless --simulate --sensor "$serial" >output.txt 2>&1) || true
recorded="$work/recorded/Data/journal.sqlite"

# One hour of the middle session through the view: the first run, then the best of three
# (wall clock, and the process's CPU, which other load on the machine does not change).
hour_query() {
  python3 - "$1" <<'EOF'
import sqlite3, sys, time
db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
session, started = db.execute("SELECT id, started FROM sessions ORDER BY id LIMIT 1 OFFSET 15").fetchone()
runs = []
for _ in range(4):
    t, cpu = time.monotonic(), time.process_time()
    rows = db.execute("SELECT time, range_mm, unit FROM readings_view WHERE session = ? AND unix_time >= ? "
                      "AND unix_time < ?", (session, started, started + 3600)).fetchall()
    runs.append((time.monotonic() - t, time.process_time() - cpu))
best = min(runs[1:])
print(f"{runs[0][0]:.3f} {best[0]:.3f} {best[1]:.3f} {len(rows)}")
EOF
}

# A start of the program on a copy of journal $1: probe mode $2, limit $3, moment $4.
probe() {
  rm -rf "$work/run"
  mkdir -p "$work/run/Data"
  cp "$1" "$work/run/Data/journal.sqlite"
  # On disk before the start: the program's first sync is not to write out the copy.
  sync "$work/run/Data/journal.sqlite"
  python3 "$here/removal_probe.py" "$2" "$work/run" "$bin_dir/halvenmark" "$3" "$scenario" "$serial" "${4:-0}" |
    tee -a "$work/probes.txt" | grep -v '^#' || true
}

figure() { sed -n "s/.*\\b$2=\\([^ ]*\\).*/\\1/p" <<<"$1"; }

for size in $sizes; do
  journal="$work/full_$size.sqlite"
  python3 "$here/build_full_journal.py" "$recorded" "$journal" "$size"
  file_mib=$(($(stat -c %s "$journal") >> 20))
  limit="$((file_mib / 2))M"
  read -r hour_first hour_best hour_cpu hour_rows < <(hour_query "$journal")
  removal=$(probe "$journal" remove "$limit")
  removed=$(figure "$removal" removed)
  # During the removal: SIGTERM 1 s in, SIGKILL halfway through it (15 s at most).
  term=$(probe "$journal" term "$limit" 1)
  kill_at=$(python3 -c "print(max(0.5, min(15.0, float('${removed:-30}') / 2)))")
  killed=$(probe "$journal" kill "$limit" "$kill_at")
  echo "--- $file_mib MiB, --journal-max-size $limit (load $(cut -d' ' -f1-3 /proc/loadavg))"
  echo "one hour of one session (readings_view):  ${hour_first} s first, ${hour_best} s best of 3, ${hour_cpu} s of its CPU ($hour_rows readings)"
  echo "first reading printed / on disk:          $(figure "$removal" first_printed) s / $(figure "$removal" first_on_disk) s"
  echo "\"removed\" printed:                        ${removed:-never} s"
  echo "peak log / file plus log:                 $(figure "$removal" peak_log_mib) MiB / $(figure "$removal" peak_file_and_log_mib) MiB"
  echo "file after:                               $(figure "$removal" file_mib) MiB"
  echo "SIGTERM 1 s in -> exit:                   $(figure "$term" exit_after_signal) s (status $(figure "$term" exit_status); 120 s then SIGKILL)"
  echo "SIGKILL at $kill_at s: readings lost:        $(figure "$killed" lost_older_than_1s) older than 1 s ($(figure "$killed" printed_readings) printed, $(figure "$killed" journalled_readings) journalled; opens: $(figure "$killed" opens))"
  echo "file after the SIGKILL:                   $(figure "$killed" file_mib) MiB"
  rm -f "$journal"
done
rm -rf "$work/run"
echo "what the program said:"
grep '^#' "$work/probes.txt" | cut -c1-160
