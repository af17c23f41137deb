#!/usr/bin/env bash
# Desktop cost of the running program: CPU of the program and the X server, and resident
# memory, on three simulated loads. Prints figures; asserts nothing.
# Usage: bench/desktop/run.sh [BIN_DIR] [WARMUP_S] [SPAN_S]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin_dir="${1:-$here/../../build/bin}"
warmup="${2:-10}"
span="${3:-60}"
for load in ultrasonic_20 lidar_1000 silent; do
  printf '%-14s ' "$load:"
  xvfb-run -a -s "-screen 0 1400x1000x24" "$here/measure_inside_x.sh" \
    "$(cd "$bin_dir" && pwd)" "$here/scenario_$load.json" "$warmup" "$span"
done
echo "targets: ultrasonic_20 <= 1 %, lidar_1000 <= 5 %, silent <= 0.3 %, resident <= 60 MiB"
