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
  xvfb xauth xdotool x11-utils dbus dbus-x11 at-spi2-core python3 python3-gi python3-pyatspi gir1.2-atspi-2.0
  iproute2
  # a real window manager, for the focus rules (mutter --x11 in Xvfb)
  mutter
  # a test locale whose character set is not UTF-8 (localedef and the German texts)
  locales libc-l10n
  # the benchmark: its baseline and its X event watcher
  zenity python3-xlib
  # a Wayland compositor for the end-to-end tests, and the checks of the package
  weston desktop-file-utils appstream dpkg-dev file lintian man-db
  # the macOS bundle's icon, drawn from the SVG and packed as .icns, and read back
  librsvg2-bin icnsutils
  # the Windows program: the cross compiler, GoogleTest's sources, the icon, the
  # installer and the zip; Wine (64-bit) runs it and its tests
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest icoutils nsis zip unzip
  wine wine64 util-linux
  # wide and tall glyphs for the Windows question's geometry tests
  fonts-noto-core
)
# The firewall tools that read the package's firewall definitions, only on
# CI's fresh machine of its own: elsewhere, installing firewalld would switch
# a firewall on.
if [ "${CI:-}" = true ]; then
  packages+=(firewalld ufw)
fi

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
