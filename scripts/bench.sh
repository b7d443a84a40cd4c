#!/usr/bin/env bash
# Installs what is missing, builds the scanner and measures it side by side
# with the dialog-tool baseline (bench/dialog_tool_scanner.py). Extra
# arguments go to bench/benchmark.py, e.g. --runs 9. Needs port 38733 free.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build
cmake --build build -j"$(nproc 2>/dev/null || echo 2)" --target halcyonix-scanner
dbus-run-session -- /usr/bin/python3 bench/benchmark.py --scanner build/scanner/halcyonix-scanner "$@" \
  2> >(grep -v -E '^(dbus-daemon|SpiRegistry)' >&2)
