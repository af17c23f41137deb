#!/usr/bin/env bash
# The service and the package's maintainer scripts, without systemd as PID 1: the unit's
# lines that carry the options, in their order; systemd-analyze verify on an instance in a
# temporary root; and what prerm, postrm and postinst do to a temporary root's enabled
# instances and which service manager calls they make, recorded by a stand-in systemctl.
# Usage: service_test.sh PACKAGING_DIR
set -euo pipefail
packaging="$(cd "$1" && pwd)"
unit="$packaging/halvenmark@.service"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

# The shared options first, then the sensor's own, so that the sensor's win; no Environment=
# line that an environment file would silently override.
want_env_files=$'EnvironmentFile=-/etc/default/halvenmark\nEnvironmentFile=-/etc/halvenmark/%i.conf'
[ "$(grep '^EnvironmentFile=' "$unit")" = "$want_env_files" ] || fail "environment files: $(grep '^EnvironmentFile=' "$unit")"
grep -qx 'ExecStart=/usr/bin/halvenmark --headless --sensor %I --driver serial $HALVENMARK_OPTIONS $HALVENMARK_SENSOR_OPTIONS' \
  "$unit" || fail "ExecStart: $(grep '^ExecStart=' "$unit")"
grep -q '^Environment=' "$unit" && fail "the unit sets Environment="

# systemd-analyze checks an instance against a root holding the system's own units (the
# targets it refers to), the unit, a stand-in for the program and the manual page that the
# unit's Documentation= names.
root="$work/root"
mkdir -p "$root/usr/lib/systemd" "$root/usr/bin" "$root/usr/share/man/man1"
cp -a /lib/systemd/system "$root/usr/lib/systemd/"
ln -s usr/lib "$root/lib"
cp "$unit" "$root/usr/lib/systemd/system/"
printf '#!/bin/sh\n' >"$root/usr/bin/halvenmark"
chmod 755 "$root/usr/bin/halvenmark"
cp "$packaging/halvenmark.1" "$root/usr/share/man/man1/"
verified="$(MANPATH="$root/usr/share/man" systemd-analyze verify --root="$root" halvenmark@KD161A01.service 2>&1)" ||
  fail "systemd-analyze verify: $verified"
[ -z "$verified" ] || fail "systemd-analyze verify says: $verified"
man_warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$packaging/halvenmark.1" 2>&1 >/dev/null)"
[ -z "$man_warnings" ] || fail "the manual page: $man_warnings"

# A stand-in systemctl on PATH records its calls (deb-systemd-invoke hands on to it).
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "$*" >>"%s/calls"\n' "$work" >"$work/bin/systemctl"
chmod 755 "$work/bin/systemctl"
wants="$root/etc/systemd/system/multi-user.target.wants"
mkdir -p "$wants"
enable() {
  for name in "$@"; do ln -sf /lib/systemd/system/halvenmark@.service "$wants/$name"; done
}
# Runs a maintainer script in the root; prints the calls it made, one a line.
run() {
  : >"$work/calls"
  DPKG_ROOT="$root" DPKG_MAINTSCRIPT_PACKAGE=halvenmark PATH="$work/bin:$PATH" "$packaging/$1" "${@:2}" ||
    fail "$* exited $?"
  cat "$work/calls"
}
enabled() { (cd "$wants" && ls); }

ln -sf /lib/systemd/system/other.service "$wants/other.service"
enable halvenmark@KD161A01.service halvenmark@KD214A01.service

# With systemd running.
mkdir -p "$root/run/systemd/system"
[ -z "$(run prerm upgrade 1.1)" ] || fail "prerm upgrade made calls"
[ "$(enabled | wc -l)" = 3 ] || fail "prerm upgrade disabled instances: $(enabled)"
[ "$(run prerm remove)" = 'stop halvenmark@*.service' ] || fail "prerm remove: $(run prerm remove)"
[ "$(enabled)" = other.service ] || fail "prerm remove left: $(enabled)"
[ "$(run postrm remove)" = '--system daemon-reload' ] || fail "postrm remove"
[ -z "$(run postinst configure '')" ] || fail "postinst on a first install made calls"
[ "$(run postinst configure 1.0)" = $'--system daemon-reload\ntry-restart halvenmark@*.service' ] ||
  fail "postinst on an upgrade: $(run postinst configure 1.0)"

# Without it (another root, or another init): nothing to call, the instances still disabled.
rm -r "$root/run/systemd/system"
enable halvenmark@KD161A01.service
[ -z "$(run prerm remove)" ] || fail "prerm remove without systemd made calls"
[ "$(enabled)" = other.service ] || fail "prerm remove without systemd left: $(enabled)"
[ -z "$(run postrm purge)" ] || fail "postrm purge without systemd made calls"
echo "service test passed"
