#!/usr/bin/env bash
# Runs the built tests that need no X window as an ordinary user, so that none passes only
# because the superuser may open any file or terminal. Run as root it does so as the user
# halvenmark-tests (made here when missing, with no login and no home); run as anyone else
# it runs them as that user. Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$PWD/build"
[ -f "$build/CTestTestfile.cmake" ] || { echo "build first: scripts/build.sh default" >&2; exit 1; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# The tests' own files (and the screenshots) go to a folder of the user's, never to what a
# root run left in /tmp or the build.
# The package's tests install the build, which writes its install manifest into the build
# folder: the superuser's run has them.
run_tests=(env HOME="$scratch" TMPDIR="$scratch" TEST_TMPDIR="$scratch/" XDG_DATA_HOME= HALVENMARK_ARTIFACTS="$scratch/artifacts"
  ctest --test-dir "$build" --output-on-failure -LE "e2e|package" -j2 "$@")

if [ "$(id -u)" -ne 0 ]; then
  "${run_tests[@]}"
  exit
fi

user=halvenmark-tests
id -u "$user" >/dev/null 2>&1 || useradd --system --user-group --no-create-home --home-dir /nonexistent \
  --shell /usr/sbin/nologin "$user"
as_user() { setpriv --reuid="$user" --regid="$user" --init-groups -- "$@"; }

# The user reaches the build through every folder above it (an ACL for it alone where others
# may not pass), and writes only ctest's log folder and the scratch folder.
folder=""
IFS=/ read -ra parts <<<"${build#/}"
for part in "${parts[@]}"; do
  folder="$folder/$part"
  as_user test -x "$folder" || setfacl -m "u:$user:x" "$folder"
done
as_user test -r "$build/CTestTestfile.cmake" || {
  echo "$user cannot read $build/CTestTestfile.cmake" >&2
  exit 1
}
mkdir -p "$build/Testing/Temporary"
chown -R "$user:" "$build/Testing" "$scratch"
as_user "${run_tests[@]}"
