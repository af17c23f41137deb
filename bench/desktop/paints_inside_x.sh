#!/usr/bin/env bash
# Inside a virtual X server: the program with the paint probe preloaded, on one scenario, closed
# as a window manager closes it after the warm-up and the span; then the probe's figures.
set -euo pipefail
bin_dir="$1"; scenario="$2"; warmup="$3"; span="$4"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
HALVENMARK_SIM_SCENARIO="$scenario" HALVENMARK_PAINT_PROBE_WARMUP_S="$warmup" \
  HALVENMARK_PAINT_PROBE_OUT="$work/paints.txt" LD_PRELOAD="$bin_dir/libhalvenmark_paint_probe.so" \
  "$bin_dir/halvenmark" --simulate --driver d2xx >/dev/null 2>&1 &
pid=$!
sleep "$((warmup + span))"
/usr/bin/python3 "$here/../../tests/e2e/close_window.py" "Velmoran Halvenmark" >/dev/null || true
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -9 "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
cat "$work/paints.txt"
