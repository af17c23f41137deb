#!/usr/bin/env bash
# Soak: the running program in a virtual X server, first fed garbage at 921600 baud (a sensor
# talking at 921600 while the program listens at the model's 9600: no line end ever), then a
# normal stream (the sensor set back to 9600 by the scenario). Prints the resident memory
# over the run, the poll's longest gap (measured by a preloaded probe, the program unchanged)
# and whether the window still answers. Asserts nothing.
# Usage: bench/soak/run.sh [BIN_DIR] [GARBAGE_S] [NORMAL_S]   (defaults: build/bin 600 600)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin_dir="$(cd "${1:-$here/../../build/bin}" && pwd)"
garbage_s="${2:-600}"
normal_s="${3:-600}"
xvfb-run -a -s "-screen 0 1400x1000x24" "$here/soak_inside_x.sh" "$bin_dir" "$garbage_s" "$normal_s"
echo "targets: resident growth < 5 MiB, longest poll gap < 100 ms, no crash, window answers"
