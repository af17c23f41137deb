#!/usr/bin/env bash
# The inside of smoke_test.sh, run with a display: the program in BIN_DIR on the simulated
# sensors of SCENARIO_FILE, with any further arguments, screenshot to SCREENSHOT_FILE.
# Usage: smoke_inside_x.sh BIN_DIR SCENARIO_FILE SCREENSHOT_FILE [ARGUMENT...]
set -euo pipefail
bin_dir="$1"
scenario="$2"
screenshot="$3"
shift 3
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

HALVENMARK_SIM_SCENARIO="$scenario" "$bin_dir/halvenmark" --simulate "$@" >"$work/stdout.txt" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  xdotool search --name '^Velmoran Halvenmark' >/dev/null 2>&1 && break
  sleep 0.1
done
sleep 4
import -window root "$screenshot"
/usr/bin/python3 "$here/close_window.py" "Velmoran Halvenmark"
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the program did not exit within 10 s of the close request"
  kill -9 "$pid"
  tail -20 "$work/stdout.txt"
  exit 1
fi
status=0
wait "$pid" || status=$?
echo "exit status $status"
exit "$status"
