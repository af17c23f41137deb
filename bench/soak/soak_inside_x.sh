#!/usr/bin/env bash
# Inside a virtual X server: runs the soak and prints its figures (see run.sh).
set -euo pipefail
bin_dir="$1"; garbage_s="$2"; normal_s="$3"
here="$(cd "$(dirname "$0")" && pwd)"
warmup_s=20
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
cat >scenario.json <<JSON
{"devices": [{"type": "ultrasonic", "part_number": "KD0161", "serial": "KD161S01", "baud": 921600,
              "lines_per_second": 100000,
              "target": {"tank": {"empty_mm": 3000, "full_mm": 600, "period_s": 120, "noise_mm": 3}}}],
 "events": [{"at_s": $garbage_s, "set_baud": "KD161S01", "baud": 9600}]}
JSON

HALVENMARK_SIM_SCENARIO="$work/scenario.json" HALVENMARK_POLL_PROBE_OUT="$work/poll.txt" \
  HALVENMARK_POLL_PROBE_WARMUP_S="$warmup_s" LD_PRELOAD="$bin_dir/libhalvenmark_poll_probe.so" \
  "$bin_dir/halvenmark" --simulate >"$work/stdout.txt" 2>"$work/stderr.txt" &
pid=$!
started=$(date +%s)
rss_mib() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status"; }
alive() { kill -0 "$pid" 2>/dev/null; }
# Sleeps until SECONDS after the start, or until the program has gone.
until_second() { while alive && [ $(($(date +%s) - started)) -lt "$1" ]; do sleep 1; done; }

until_second "$warmup_s"
alive && rss_start=$(rss_mib)
until_second "$garbage_s"
alive && rss_after_garbage=$(rss_mib)
until_second $((garbage_s + normal_s))
if ! alive; then
  wait "$pid" && status=0 || status=$?
  echo "CRASH: the program ended on its own (status $status) after $(($(date +%s) - started)) s"
  tail -n 20 "$work/stderr.txt"
  exit 1
fi
rss_end=$(rss_mib)
peak=$(awk '/VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status")
title=$(xdotool getwindowname "$(xdotool search --name '^Velmoran Halvenmark' | head -1)" 2>/dev/null || echo "(none)")

# The window asked to close as a window manager does: the program must end by itself.
/usr/bin/python3 "$here/../../tests/e2e/close_window.py" "Velmoran Halvenmark" >/dev/null || true
closed=no
for _ in $(seq 1 100); do alive || { closed=yes; break; }; sleep 0.1; done
alive && kill -9 "$pid"
wait "$pid" 2>/dev/null || true

echo "garbage ${garbage_s} s, then a normal stream ${normal_s} s"
echo "resident: ${rss_start} MiB at ${warmup_s} s, ${rss_after_garbage} MiB after the garbage, ${rss_end} MiB at the end (peak ${peak} MiB)"
awk -v a="$rss_start" -v b="$rss_end" 'BEGIN { printf "resident growth: %.1f MiB\n", b - a }'
echo "poll: $(cat "$work/poll.txt" 2>/dev/null || echo 'no figure (the program did not end normally)')"
echo "title read back: $title"
echo "closed on request: $closed"
echo "dropped-line diagnostics: $(grep -c 'Dropping a line' "$work/stdout.txt" || true); readings parsed wrong: $(grep -c 'Failed to parse' "$work/stdout.txt" || true)"
