#!/usr/bin/env bash
# Inside a virtual X server and a private session bus: the program on one scenario with the
# simulator tracing what the sensor sends and the accessibility bridge on, the "Range" read-out
# watched from outside for SPAN seconds after WARMUP; prints the latency figures.
# Usage: latency_inside_x.sh BIN_DIR SCENARIO WARMUP_S SPAN_S [DRIVER]
set -euo pipefail
bin_dir="$1"; scenario="$2"; warmup="$3"; span="$4"; driver="${5:-d2xx}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
cd "$work"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 GSETTINGS_BACKEND=memory
HALVENMARK_SIM_TRACE="$work/trace.txt" HALVENMARK_SIM_SCENARIO="$scenario" \
  "$bin_dir/halvenmark" --simulate --driver "$driver" >/dev/null 2>&1 &
pid=$!
trap 'kill -9 "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
sleep "$warmup"
/usr/bin/python3 "$here/readout_probe.py" "$span" "$work/seen.txt"
/usr/bin/python3 "$here/latency_report.py" "$work/trace.txt" "$work/seen.txt"
