#!/usr/bin/env bash
# Runs one end-to-end test module on a private session bus; the module starts
# its own display server. Where the machine allows it (root), all of it runs in
# a network namespace of its own with loopback and a veth pair up (hxnet0 with
# an address, its peer hxnet0p with none; both ends stay in the namespace): the
# scanner counts as connected and shows no "not connected" line, so that the sync port it binds is nobody
# else's and nothing it sends leaves it. Usage: run.sh MODULE (e.g.
# test_scan_flow). E2E_OWN_NETWORK=1 says the caller made the namespace.
set -euo pipefail
cd "$(dirname "$0")"
if [ "${E2E_OWN_NETWORK:-}" != 1 ] && unshare --net true 2>/dev/null; then
  export E2E_OWN_NETWORK=1
  exec unshare --net -- bash -c 'ip link set lo up && ip link add hxnet0 type veth peer name hxnet0p &&
    ip addr add 10.213.0.1/24 broadcast 10.213.0.255 dev hxnet0 &&
    ip link set hxnet0 up && ip link set hxnet0p up &&
    exec ./run.sh "$0"' "$1"
fi
exec dbus-run-session -- /usr/bin/python3 -m unittest -v "$1"
