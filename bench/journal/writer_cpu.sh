#!/usr/bin/env bash
# The journal writer's share of one core: headless on the simulated lidar at 1000 frames/s
# (every line journalled), the CPU time of the thread that writes the journal's file (the one
# thread whose writes reach the disk; standard output goes to /dev/null), from the scheduler's
# figures, beside the whole program's. Prints figures; asserts nothing.
# Usage: bench/journal/writer_cpu.sh [BIN_DIR] [WARMUP_S] [SPAN_S] [RUNS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin_dir="$(cd "${1:-$here/../../build/bin}" && pwd)"
warmup="${2:-10}"
span="${3:-60}"
runs="${4:-3}"
work="$(mktemp -d)"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
source "$here/../thread_cpu.sh"

task_ns() { awk '{print $1}' "/proc/$pid/task/$1/schedstat"; }
writer_task() {
  local task best="" most=0 bytes
  for task in /proc/"$pid"/task/*; do
    bytes=$(awk '/^write_bytes/ {print $2}' "$task/io" 2>/dev/null) || continue
    if [ "${bytes:-0}" -gt "$most" ]; then most=$bytes; best=${task##*/}; fi
  done
  echo "$best"
}

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); warm-up ${warmup} s, measured ${span} s, $runs runs"
for run in $(seq "$runs"); do
  rm -rf "$work/Data" && mkdir -p "$work/Data"
  (cd "$work" && HALVENMARK_SIM_SCENARIO="$here/../desktop/scenario_lidar_1000.json" exec "$bin_dir/halvenmark" \
    --headless --simulate --sensor KD214B01 >/dev/null 2>&1) &
  pid=$!
  sleep "$warmup"
  writer=$(writer_task)
  w0=$(task_ns "$writer"); read -r p0 _ < <(cpu_ns "$pid"); t0=$(date +%s.%N)
  sleep "$span"
  w1=$(task_ns "$writer"); read -r p1 _ < <(cpu_ns "$pid"); t1=$(date +%s.%N)
  kill -TERM "$pid"; wait "$pid" || true; pid=""
  awk -v w="$((w1 - w0))" -v p="$((p1 - p0))" -v t0="$t0" -v t1="$t1" -v run="$run" -v load="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
    printf "run %d: journal writer %.2f %% of one core, program %.2f %% (simulator apart); load %s\n",
           run, 100 * w / 1e9 / (t1 - t0), 100 * p / 1e9 / (t1 - t0), load }'
done
