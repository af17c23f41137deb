#!/usr/bin/env bash
# The built program on the simulated library, in a real X window: it starts, shows its
# window, is screenshot, is asked to close as a window manager would, and exits with 0.
# Further arguments go to the program (--driver=serial: the simulated sensors on
# pseudo-terminals); they name the screenshot too.
# Usage: smoke_test.sh BIN_DIR SCENARIO_FILE ARTIFACT_DIR [ARGUMENT...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$3"
shot="smoke_screen"
for argument in "${@:4}"; do shot+="_${argument##*=}"; done
exec xvfb-run -a -s "-screen 0 1400x1000x24" "$here/smoke_inside_x.sh" "$1" "$2" "$3/$shot.png" "${@:4}"
