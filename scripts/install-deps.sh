#!/usr/bin/env bash
# Installs what the build, the tests and the demo need, on Debian 12, when it is missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-svg-dev
  libserialport-dev libsqlite3-dev libpaho-mqttpp-dev libpaho-mqtt-dev libssl-dev mosquitto openssl
  dpkg-dev fakeroot file lintian desktop-file-utils appstream clang-format systemd man-db acl
  clang libclang-rt-14-dev
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils imagemagick xdotool
  fonts-liberation2 fonts-crosextra-carlito fonts-dejavu-core
  dbus dbus-x11 at-spi2-core python3-gi gir1.2-atspi-2.0 python3-xlib
  qemu-system-x86 busybox-static cpio kmod
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
