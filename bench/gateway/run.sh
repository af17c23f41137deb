#!/usr/bin/env bash
# CPU of headless mode: the program on one simulated sensor, publishing every reading to a
# local Mosquitto broker that this script starts, with its journal and its reading lines
# written to files. The CPU time is the program's own, summed over its threads from the
# scheduler's figures; the simulated sensor runs inside the program (the simulated D2XX
# library) on threads of its own, shown apart. Prints figures; asserts nothing.
# Usage: bench/gateway/run.sh [BIN_DIR] [WARMUP_S] [SPAN_S]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin_dir="$(cd "${1:-$here/../../build/bin}" && pwd)"
warmup="${2:-10}"
span="${3:-60}"
scenarios="$here/../desktop"
work="$(mktemp -d)"
broker_pid=""
cleanup() {
  [ -n "$broker_pid" ] && kill "$broker_pid" 2>/dev/null && wait "$broker_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
{
  [ "$(id -u)" -eq 0 ] && echo "user root"
  echo "listener $port 127.0.0.1"
  echo "allow_anonymous true"
} >"$work/mosquitto.conf"
/usr/sbin/mosquitto -c "$work/mosquitto.conf" >"$work/mosquitto.log" 2>&1 &
broker_pid=$!
sleep 0.5

source "$here/../thread_cpu.sh"

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); warm-up ${warmup} s, measured ${span} s"
# label, scenario, serial
cases=(
  "ultrasonic_20 ultrasonic_20 KD161B01"
  "lidar_1000 lidar_1000 KD214B01"
  "silent silent KD161B02"
)
for row in "${cases[@]}"; do
  read -r label load serial <<<"$row"
  folder="$work/$label"
  mkdir -p "$folder/Data"
  (cd "$folder" && HALVENMARK_SIM_SCENARIO="$scenarios/scenario_$load.json" exec "$bin_dir/halvenmark" \
    --headless --sensor "$serial" --simulate --mqtt "mqtt://127.0.0.1:$port" >"$folder/output.txt" 2>&1) &
  pid=$!
  sleep "$warmup"
  read -r p0 s0 < <(cpu_ns "$pid"); read -r b0 _ < <(cpu_ns "$broker_pid"); r0=$(grep -c ' teach \| brightness ' "$folder/output.txt" || true)
  t0=$(date +%s.%N)
  sleep "$span"
  read -r p1 s1 < <(cpu_ns "$pid"); read -r b1 _ < <(cpu_ns "$broker_pid"); r1=$(grep -c ' teach \| brightness ' "$folder/output.txt" || true)
  t1=$(date +%s.%N)
  rss_kib=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  published=$(grep -c 'MQTT: publishing to' "$folder/output.txt" || true)
  awk -v label="$label" -v p="$((p1 - p0))" -v s="$((s1 - s0))" -v b="$((b1 - b0))" -v r="$((r1 - r0))" -v t0="$t0" -v t1="$t1" \
      -v rss="$rss_kib" -v status="$status" -v published="$published" 'BEGIN {
    span = t1 - t0
    printf "%-14s program %.2f %% of one core, simulator %.2f %%, broker %.2f %%; %.1f readings/s; resident %.1f MiB; exit %d%s\n",
           label ":", 100 * p / 1e9 / span, 100 * s / 1e9 / span, 100 * b / 1e9 / span, r / span, rss / 1024, status,
           published == 1 ? "" : "; NOT PUBLISHING" }'
done
echo "targets: ultrasonic_20 <= 0.5 %, lidar_1000 <= 3 % (the program, the simulator apart)"
