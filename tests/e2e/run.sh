#!/usr/bin/env bash
# Runs one end-to-end test module on a private session bus; the module starts
# its own X server. Usage: run.sh MODULE (e.g. test_scan_flow).
set -euo pipefail
cd "$(dirname "$0")"
exec dbus-run-session -- /usr/bin/python3 -m unittest -v "$1"
