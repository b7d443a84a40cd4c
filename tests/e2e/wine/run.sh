#!/usr/bin/env bash
# Runs one end-to-end test module of the Windows program under Wine. The
# module starts its own X server and wineserver. Where the machine allows it
# (root), all of it runs in a network namespace of its own, so that the sync
# port it binds is nobody else's, with loopback and a veth pair up (hxnet0
# with an address, its peer with none; both ends stay in the namespace), so
# that the program counts as connected and shows no "not connected" line.
# Usage: run.sh MODULE (e.g. test_windows_scan_flow).
set -euo pipefail
cd "$(dirname "$0")"
if unshare --net true 2>/dev/null; then
  exec unshare --net -- bash -c 'ip link set lo up && ip link add hxnet0 type veth peer name hxnet0p &&
    ip addr add 10.213.0.1/24 broadcast 10.213.0.255 dev hxnet0 &&
    ip link set hxnet0 up && ip link set hxnet0p up &&
    E2E_OWN_NETWORK=1 exec /usr/bin/python3 -m unittest -v "$0"' "$1"
fi
exec /usr/bin/python3 -m unittest -v "$1"
