#!/usr/bin/env bash
# Desktop cost of the running program: CPU of the program and the X server, and resident
# memory, on simulated loads; the lidar's load also through the kernel serial backend (the
# simulated sensors on pseudo-terminals), side by side with the simulated D2XX library; then
# how long a reading takes from the sensor to the screen. Prints figures; asserts nothing.
# Usage: bench/desktop/run.sh [BIN_DIR] [WARMUP_S] [SPAN_S]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin_dir="$(cd "${1:-$here/../../build/bin}" && pwd)"
warmup="${2:-10}"
span="${3:-60}"
xvfb=(xvfb-run -a -s "-screen 0 1400x1000x24")
# label, scenario, driver
cases=(
  "silent silent d2xx"
  "ultrasonic_20 ultrasonic_20 d2xx"
  "lidar_1000 lidar_1000 d2xx"
  "lidar_1000/ser lidar_1000 serial"
)
for row in "${cases[@]}"; do
  read -r label load driver <<<"$row"
  printf '%-15s ' "$label:"
  "${xvfb[@]}" "$here/measure_inside_x.sh" "$bin_dir" "$here/scenario_$load.json" "$warmup" "$span" "$driver"
done
printf '%-15s ' "latency:"
"${xvfb[@]}" dbus-run-session -- "$here/latency_inside_x.sh" "$bin_dir" "$here/scenario_ultrasonic_20.json" \
  "$warmup" "$span" 2>/dev/null | grep "^byte to screen"
echo "targets: silent <= 0.05 %, ultrasonic_20 <= 1 %, lidar_1000 <= 2 % (program and X server together);"
echo "  resident <= 40 MiB; byte to screen p99 <= 25 ms"
echo "'program' leaves out the simulator's own threads (sim-*), which stand for the chip and its driver"
