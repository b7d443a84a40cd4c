#!/usr/bin/env bash
# Makes the README's pictures of the boxes (docs/images/*.png) from the real
# program, built in build/ (or SCANNER_BIN), in Xvfb on a private session bus;
# as root in a network namespace of its own, like the end-to-end tests, so
# that the datagram it sends stays there. Usage: scripts/screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
export SCANNER_BIN="${SCANNER_BIN:-$PWD/build/scanner/halcyonix-scanner}"
if [ "${SCREENSHOTS_OWN_NETWORK:-}" != 1 ] && unshare --net true 2>/dev/null; then
  export SCREENSHOTS_OWN_NETWORK=1
  exec unshare --net -- bash -c 'ip link set lo up && exec scripts/screenshots.sh'
fi
exec dbus-run-session -- /usr/bin/python3 scripts/screenshots.py
