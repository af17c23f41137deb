#!/usr/bin/env bash
# What the window repaints while the program runs on a simulated load: paints and painted
# pixels per second of every widget, busiest first, counted by a preloaded probe (the program
# unchanged). Prints figures; asserts nothing.
# Usage: bench/desktop/paints.sh [BIN_DIR] [SCENARIO] [WARMUP_S] [SPAN_S]
#   (defaults: build/bin, the ultrasonic sensor at 20 lines/s, 10 s, 30 s)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin_dir="$(cd "${1:-$here/../../build/bin}" && pwd)"
scenario="$(realpath "${2:-$here/scenario_ultrasonic_20.json}")"
warmup="${3:-10}"
span="${4:-30}"
xvfb-run -a -s "-screen 0 1400x1000x24" "$here/paints_inside_x.sh" "$bin_dir" "$scenario" "$warmup" "$span"
