#!/usr/bin/env bash
# Inside a virtual X server: starts the program on one scenario and driver, waits the
# warm-up, then reads the CPU time of the program and of the X server over the measured
# span. With the serial driver the simulated sensors run in the program's process on threads
# named sim-pty; their time is shown apart and left out of the program's.
set -euo pipefail
bin_dir="$1"; scenario="$2"; warmup="$3"; span="$4"; driver="${5:-d2xx}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
HALVENMARK_SIM_SCENARIO="$scenario" "$bin_dir/halvenmark" --simulate --driver "$driver" >/dev/null 2>&1 &
pid=$!
display_number="${DISPLAY#:}"
xserver=$(pgrep -f "Xvfb :${display_number}( |$)" | head -1)
ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# The simulator's threads of the program: their CPU ticks together.
simulator_ticks() {
  local sum=0 task
  for task in /proc/"$pid"/task/*; do
    [ "$(cat "$task/comm" 2>/dev/null)" = "sim-pty" ] || continue
    sum=$((sum + $(awk '{print $14 + $15}' "$task/stat")))
  done
  echo "$sum"
}
sleep "$warmup"
p0=$(cpu_ticks "$pid"); s0=$(simulator_ticks); x0=$(cpu_ticks "$xserver"); t0=$(date +%s.%N)
sleep "$span"
p1=$(cpu_ticks "$pid"); s1=$(simulator_ticks); x1=$(cpu_ticks "$xserver"); t1=$(date +%s.%N)
rss_kib=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
/usr/bin/python3 "$here/../../tests/e2e/close_window.py" "Velmoran Halvenmark" >/dev/null || true
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -9 "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
awk -v p="$((p1 - p0 - (s1 - s0)))" -v s="$((s1 - s0))" -v x="$((x1 - x0))" -v t0="$t0" -v t1="$t1" \
    -v hz="$ticks" -v rss="$rss_kib" 'BEGIN {
  span = t1 - t0
  printf "program %.2f %%  X server %.2f %%  together %.2f %% of one core;  resident %.1f MiB",
         100 * p / hz / span, 100 * x / hz / span, 100 * (p + x) / hz / span, rss / 1024
  if (s > 0) printf ";  simulator threads %.2f %%", 100 * s / hz / span
  printf "\n" }'
