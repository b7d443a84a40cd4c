#!/usr/bin/env bash
# Installs what is missing, builds the scanner and measures it side by side
# with the dialog-tool baseline (bench/dialog_tool_scanner.py). Extra
# arguments go to bench/benchmark.py, e.g. --runs 9. Needs port 38733 free.
# SCANNER_BIN names a program to measure instead of the one built here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
if [ -z "${SCANNER_BIN:-}" ]; then
  cmake -S . -B build
  cmake --build build -j"$(nproc 2>/dev/null || echo 2)" --target halcyonix-scanner
  SCANNER_BIN=build/scanner/halcyonix-scanner
fi
dbus-run-session -- /usr/bin/python3 bench/benchmark.py --scanner "$SCANNER_BIN" "$@" \
  2> >(grep -v -E '^(dbus-daemon|SpiRegistry)' >&2)
