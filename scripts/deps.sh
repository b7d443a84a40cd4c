#!/usr/bin/env bash
# Installs, on Debian or Ubuntu, whatever the build and the tests need and
# the machine does not have yet. Uses sudo when not run as root.
set -euo pipefail

packages=(
  # build
  g++ cmake make pkg-config libgtest-dev libgtk-3-dev
  # fuzzing
  clang libclang-rt-14-dev
  # running the scanner: the URL opener
  xdg-utils
  # end-to-end tests: an X server, a private session bus, accessibility, keys
  xvfb xauth xdotool dbus dbus-x11 at-spi2-core python3 python3-gi python3-pyatspi gir1.2-atspi-2.0
  iproute2
  # the benchmark: its baseline and its X event watcher
  zenity python3-xlib
  # a Wayland compositor for the end-to-end tests, and the checks of the package
  weston desktop-file-utils appstream dpkg-dev file
  # the Windows program: the cross compiler, GoogleTest's sources, the icon, the
  # installer and the zip; Wine (64-bit) runs it and its tests
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest librsvg2-bin icoutils nsis zip unzip
  wine wine64 util-linux
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
