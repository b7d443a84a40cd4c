#!/usr/bin/env bash
# Runs one end-to-end test module of the Windows program under Wine. The
# module starts its own X server and wineserver. Where the machine allows it
# (root), all of it runs in a network namespace of its own, so that the sync
# port it binds is nobody else's. Usage: run.sh MODULE (e.g. test_windows_scan_flow).
set -euo pipefail
cd "$(dirname "$0")"
if unshare --net true 2>/dev/null; then
  exec unshare --net -- bash -c 'ip link set lo up && exec /usr/bin/python3 -m unittest -v "$0"' "$1"
fi
exec /usr/bin/python3 -m unittest -v "$1"
