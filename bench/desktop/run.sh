#!/usr/bin/env bash
# Desktop cost of the running program: CPU of the program and the X server, and resident
# memory, on simulated loads; the lidar's load also through the kernel serial backend (the
# simulated sensors on pseudo-terminals), side by side with the simulated D2XX library.
# Prints figures; asserts nothing.
# Usage: bench/desktop/run.sh [BIN_DIR] [WARMUP_S] [SPAN_S]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin_dir="${1:-$here/../../build/bin}"
warmup="${2:-10}"
span="${3:-60}"
# label, scenario, driver
cases=(
  "ultrasonic_20 ultrasonic_20 d2xx"
  "lidar_1000 lidar_1000 d2xx"
  "lidar_1000/ser lidar_1000 serial"
  "silent silent d2xx"
)
for row in "${cases[@]}"; do
  read -r label load driver <<<"$row"
  printf '%-15s ' "$label:"
  xvfb-run -a -s "-screen 0 1400x1000x24" "$here/measure_inside_x.sh" \
    "$(cd "$bin_dir" && pwd)" "$here/scenario_$load.json" "$warmup" "$span" "$driver"
done
echo "targets: ultrasonic_20 <= 1 %, lidar_1000 <= 5 %, silent <= 0.3 %, resident <= 60 MiB"
echo "lidar_1000/ser: the same lidar through --driver serial; 'program' leaves out the simulator's"
echo "  own threads (sim-pty), which stand for the chip and the kernel's USB driver"
