#!/usr/bin/env bash
# The program as the package installs it links no library that a program which is not free
# software may not link: each library ldd names is traced to its Debian package and that
# package's copyright file (linked_licences.py says how it reads them).
# Usage: licence_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

DESTDIR="$work/root" cmake --install "$build" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
}
program="$(find "$work/root" -path '*/bin/halvenmark' -type f | head -1)"
[ -n "$program" ] || {
  echo "FAIL: the installed tree has no bin/halvenmark"
  exit 1
}
/usr/bin/python3 "$here/linked_licences.py" "$program"
