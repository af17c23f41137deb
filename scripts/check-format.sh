#!/usr/bin/env bash
# Every C++ source file the repository tracks is formatted as .clang-format says.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' '*.cc' | xargs -0 clang-format --dry-run -Werror
