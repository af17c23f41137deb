#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer with AddressSanitizer and UBSan) and runs each for
# SECONDS (default 60), one after the other, from its seed corpus in tests/fuzz/corpus. New
# inputs are kept in build-fuzz/corpus, a crashing input in build-fuzz/crashes; the script
# fails at the first target that crashes.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   (targets: fuzz_receive_lidar, ...; default all)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

bin=build-fuzz/bin
mkdir -p build-fuzz/crashes build-fuzz/logs
targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(cd "$bin" && ls fuzz_*)

for target in "${targets[@]}"; do
  name="${target#fuzz_}"
  seeds="tests/fuzz/corpus/$name"
  work="build-fuzz/corpus/$name"
  log="build-fuzz/logs/$name.log"
  mkdir -p "$work"
  # Standard output closed: the code under test writes its diagnostics there.
  options=(-max_total_time="$seconds" -timeout=10 -close_fd_mask=1 -print_final_stats=1
           -artifact_prefix="build-fuzz/crashes/$name-")
  [ -f "tests/fuzz/$name.dict" ] && options+=(-dict="tests/fuzz/$name.dict")
  # Lines longer than the longest a sensor sends must be reachable.
  case "$name" in receive_*) options+=(-max_len=16384) ;; esac
  if ! "$bin/$target" "${options[@]}" "$work" "$seeds" 2>"$log"; then
    tail -n 40 "$log"
    echo "$target: CRASH (input in build-fuzz/crashes, log in $log)"
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "$target: ${runs:-?} executions in $seconds s, no crash"
done
