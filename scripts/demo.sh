#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the simulated sensors.
# Without a display it runs in a virtual one (xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh default
if [ -n "${DISPLAY:-}" ]; then
  exec build/bin/halvenmark --simulate "$@"
fi
echo "No display: running in a virtual X server."
exec xvfb-run -a -s "-screen 0 1400x1000x24" build/bin/halvenmark --simulate "$@"
