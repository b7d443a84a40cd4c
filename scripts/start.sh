#!/usr/bin/env bash
# Installs what building and running the scanner need and the machine lacks,
# builds the scanner in build-start/ when anything changed, and starts it. A
# start with nothing to install or build prints nothing. The tests keep their
# own build directories (scripts/test.sh).
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."

bash scripts/deps.sh start
build=build-start
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "Building the scanner in $build/ (the first start only takes this long)"
  cmake -S . -B "$build" -G Ninja -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
# Only what was built is shown.
cmake --build "$build" --target halcyonix-scanner 2>&1 | { grep -vx 'ninja: no work to do.' || true; }
exec "$build/scanner/halcyonix-scanner"
