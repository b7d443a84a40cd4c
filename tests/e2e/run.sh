#!/usr/bin/env bash
# Runs one end-to-end test module on a private session bus; the module starts
# its own display server. Where the machine allows it (root), all of it runs in
# a network namespace of its own with only loopback up, so that the sync port
# it binds is nobody else's and nothing it sends leaves it. Usage: run.sh MODULE
# (e.g. test_scan_flow). E2E_OWN_NETWORK=1 says the caller made the namespace.
set -euo pipefail
cd "$(dirname "$0")"
if [ "${E2E_OWN_NETWORK:-}" != 1 ] && unshare --net true 2>/dev/null; then
  export E2E_OWN_NETWORK=1
  exec unshare --net -- bash -c 'ip link set lo up && exec ./run.sh "$0"' "$1"
fi
exec dbus-run-session -- /usr/bin/python3 -m unittest -v "$1"
