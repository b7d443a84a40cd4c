#!/usr/bin/env bash
# Installs what is missing, builds the scanner and starts it on this desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build
cmake --build build -j"$(nproc 2>/dev/null || echo 2)" --target halcyonix-scanner
exec build/scanner/halcyonix-scanner
