#!/usr/bin/env bash
# Runs the whole test suite: installs what is missing, builds warning-free,
# runs every test, then runs the unit tests again under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build -DSCANNER_WERROR=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure

cmake -S . -B build-tsan -DSCANNER_WERROR=ON -DSCANNER_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug
cmake --build build-tsan -j"$jobs" --target discovery_tests scan_flow_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -L unit
