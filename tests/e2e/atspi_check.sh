#!/usr/bin/env bash
# The built program driven from another process through the accessibility bus, as a screen
# reader would: in its own X server and its own D-Bus session, with Qt's bridge switched on.
# Usage: atspi_check.sh BIN_DIR SCENARIO_FILE
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [[ "${1:-}" != --inside ]]; then
  exec xvfb-run -a -s "-screen 0 1400x1000x24" dbus-run-session -- "$0" --inside "$@"
fi
bin_dir="$(realpath "$2")"
scenario="$(realpath "$3")"
work="$(mktemp -d)"
cd "$work"

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 GSETTINGS_BACKEND=memory
HALVENMARK_SIM_SCENARIO="$scenario" "$bin_dir/halvenmark" --simulate >"$work/stdout.txt" 2>&1 &
pid=$!
trap 'kill -9 "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

status=0
/usr/bin/python3 "$here/atspi_check.py" 30 || status=$?

# Closed as a window manager would, so the program shuts down the usual way.
/usr/bin/python3 "$here/close_window.py" "Velmoran Halvenmark" || true
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [[ $status -ne 0 ]]; then
  echo "--- the program's output (last lines) ---"
  tail -20 "$work/stdout.txt"
fi
exit "$status"
