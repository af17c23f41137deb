#!/usr/bin/env bash
# The Debian package as an operator gets it: built by CPack from the finished build, its
# desktop entry and metainfo validated, lintian without errors, and the program unpacked
# into an empty root, started the way the desktop menu starts it, on the simulated sensors,
# until its window shows; then closed as a window manager closes it, with exit status 0.
# Usage: package_test.sh BUILD_DIR VERSION SCENARIO_FILE ARTIFACT_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
version="$2"
scenario="$3"
artifacts="$4"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$artifacts"

fail() {
  echo "FAIL: $*"
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  fail "cpack"
}
deb="$work/out/halvenmark_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/out")"

# Run-time dependencies come from the binaries, so the Qt libraries are among them, and only
# those the program links: the chart is its own drawing.
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for library in libqt6widgets6 libqt6svg6 libc6; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library"
done
for library in libqt6charts6 libqt6opengl6 libqt6openglwidgets6; do
  if grep -q "$library" <<<"$depends"; then fail "Depends names $library"; fi
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop="$root/usr/share/applications/com.velmoran.Halvenmark.desktop"
for file in usr/bin/halvenmark usr/share/applications/com.velmoran.Halvenmark.desktop \
  usr/share/metainfo/com.velmoran.Halvenmark.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/com.velmoran.Halvenmark.svg \
  usr/share/icons/hicolor/48x48/apps/com.velmoran.Halvenmark.png \
  usr/share/icons/hicolor/256x256/apps/com.velmoran.Halvenmark.png \
  lib/udev/rules.d/70-halvenmark-ftdi.rules usr/share/man/man1/halvenmark.1.gz \
  usr/share/doc/halvenmark/copyright usr/share/doc/halvenmark/README.md \
  usr/share/doc/halvenmark/journal.md; do
  [ -e "$root/$file" ] || fail "the package lacks /$file"
done
find "$root" -name libhalvenmark_sim_d2xx.so | grep -q . || fail "the package lacks the simulated library"
control_files="$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)"
for script in prerm postrm postinst; do
  grep -qx "./$script" <<<"$control_files" || fail "the package lacks its $script"
done
zgrep -q '^\.SH SERVICE' "$root/usr/share/man/man1/halvenmark.1.gz" || fail "the manual page lacks the service"
# The rule (in udev's own folder, checked above) is the committed one, which the kernel tests
# apply to the driver's ports: the seat's access, and each new port raw and without echo.
cmp "$here/../../packaging/70-halvenmark-ftdi.rules" "$root/lib/udev/rules.d/70-halvenmark-ftdi.rules" ||
  fail "the package's udev rule is not the one in packaging/"

desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.velmoran.Halvenmark.metainfo.xml" ||
  fail "appstreamcli validate"
lintian --fail-on error "$deb" 2>&1 | grep -v 'running with root privileges' | tee "$work/lintian.txt" ||
  true
grep -q '^E:' "$work/lintian.txt" && fail "lintian reports errors"

# Neither --version nor --help may need a display or the driver.
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$root/usr/bin/halvenmark" --version |
  grep -qx "halvenmark $version" || fail "--version"
# grep reads to the end: one that quits at the first match would end the program by SIGPIPE once
# the text outgrows one write.
env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/halvenmark" --help | grep -- '--simulate' >/dev/null ||
  fail "--help"

# Started as the desktop entry starts it, in a fresh home: it works in its data folder.
exec_line="$(sed -n 's/^Exec=halvenmark //p' "$desktop")"
home="$work/home"
mkdir -p "$home"
# shellcheck disable=SC2086 # the entry's arguments are separate words
HOME="$home" XDG_DATA_HOME= xvfb-run -a -s "-screen 0 1400x1000x24" \
  "$here/../e2e/smoke_inside_x.sh" "$root/usr/bin" "$scenario" "$artifacts/package_screen.png" $exec_line ||
  fail "the unpacked program did not show its window and end with status 0"
[ -d "$home/.local/share/halvenmark/Data" ] || fail "the data folder was not created"
echo "package test passed: $(basename "$deb")"
