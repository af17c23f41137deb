#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
scripts/build.sh default
ctest --preset default -j2

# Sanitizers: the suite under ASan and UBSan, then every fuzz target for 30 s from its corpus.
scripts/test-asan.sh
scripts/fuzz.sh 30
