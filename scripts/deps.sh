#!/usr/bin/env bash
# Installs, on Debian or Ubuntu, the packages the machine does not have yet.
#   deps.sh start         only what building and running the scanner needs
#   deps.sh               that, and whatever the tests need as well
#   deps.sh --list SET    prints SET (start or test), one package a line
# Uses sudo when not run as root.
set -euo pipefail

# Building and running the scanner: a compiler, the build tools (ninja makes
# a start with nothing to build take a blink), GTK's headers, and the URL opener.
start_packages=(g++ cmake make ninja-build pkg-config libgtk-3-dev xdg-utils)

test_packages=(
  # the unit tests
  libgtest-dev
  # fuzzing (and the fuzzer's runtime for this clang: see below)
  clang
  # end-to-end tests: an X server, a private session bus, accessibility, keys
  xvfb xauth xdotool x11-utils dbus dbus-x11 at-spi2-core python3 python3-gi python3-pyatspi gir1.2-atspi-2.0
  iproute2
  # a real window manager, for the focus rules (mutter --x11 in Xvfb)
  mutter
  # a test locale whose character set is not UTF-8 (localedef and the German texts)
  locales libc-l10n
  # fonts of wide and tall scripts for the question box's fit, and the Unicode
  # data the character tables are generated from (scripts/unicode_marks.py)
  fonts-noto-core unicode-data
  # the benchmark: its baseline and its X event watcher
  zenity python3-xlib
  # a Wayland compositor for the end-to-end tests, and the checks of the package
  weston desktop-file-utils appstream dpkg-dev file lintian man-db
  # the macOS bundle's icon, drawn from the SVG and packed as .icns, and read back
  librsvg2-bin icnsutils
  # the stand-in osascript: a JavaScript parser and engine for the macOS scripts
  nodejs
  # the Windows program: the cross compiler, GoogleTest's sources, the icon, the
  # installer and the zip; Wine (64-bit) runs it and its tests
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest icoutils nsis zip unzip
  wine wine64 util-linux
  # the release: the RPM and its checks, and the view of any difference between two builds
  rpm rpmlint diffoscope-minimal
  # the release's signatures (Authenticode, OpenPGP), and the test keys made for
  # them: the signing key in a SoftHSM token, reached through OpenSSL's PKCS#11 engine
  osslsigncode gnupg openssl softhsm2 libengine-pkcs11-openssl
)
# The firewall tools that read the package's firewall definitions, only on
# CI's fresh machine of its own: elsewhere, installing firewalld would switch
# a firewall on.
if [ "${CI:-}" = true ]; then
  test_packages+=(firewalld ufw)
fi

if [ "${1:-}" = --list ]; then
  case "${2:-}" in
    start) printf '%s\n' "${start_packages[@]}" ;;
    test) printf '%s\n' "${test_packages[@]}" ;;
    *) echo "usage: $0 --list start|test" >&2; exit 2 ;;
  esac
  exit 0
fi
# Installs those of the given packages the machine does not have yet.
updated=false
install_missing() {
  # One query for all of them: the installed ones, by name.
  local installed missing=() p
  installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "$@" 2>/dev/null |
    awk '$2 == "installed" { print $1 }' || true)
  for p in "$@"; do
    grep -qxF -- "$p" <<<"$installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "These packages are missing: ${missing[*]}" >&2
      echo "Without sudo, install them as root, for example with:" >&2
      echo "  su -c 'apt-get update && apt-get install --no-install-recommends ${missing[*]}'" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  if [ "$updated" = false ]; then
    "${sudo[@]}" apt-get update
    updated=true
  fi
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

packages=("${start_packages[@]}")
[ "${1:-}" = start ] || packages+=("${test_packages[@]}")
install_missing "${packages[@]}"
[ "${1:-}" = start ] && exit 0

# The fuzzer's runtime, for the clang now installed: a package of its own,
# named after clang's major version, where the system splits it off (Debian
# 12 on); older systems ship it with clang.
runtime=libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev
if apt-cache show "$runtime" >/dev/null 2>&1; then
  install_missing "$runtime"
fi
