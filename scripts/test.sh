#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
scripts/build.sh default
ctest --preset default -j2
# The superuser may open any file or terminal: the tests without a window again, as a user
# who may not.
if [ "$(id -u)" -eq 0 ]; then scripts/test-unprivileged.sh; fi

# Sanitizers: the suite under ASan and UBSan, then every fuzz target for 30 s from its corpus.
scripts/test-asan.sh
scripts/fuzz.sh 30
