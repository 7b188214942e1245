#!/usr/bin/env bash
# test.sh -- installs what is missing, builds, runs every test; then the same under
# the address and undefined-behaviour sanitizers (build-asan/).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
jobs=$(nproc)
cmake -S . -B build -DKUBOLUX_TESTS=ON -DKUBOLUX_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")
if [ "${KUBOLUX_SKIP_SANITIZERS:-0}" != 1 ]; then
  cmake -S . -B build-asan -DKUBOLUX_SANITIZE=ON -DKUBOLUX_WERROR=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build build-asan -j"$jobs"
  # Programs end through exit() with their records still allocated, as the
  # run-time library's Halt did, so leak reports would only list those.
  (cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j"$jobs")
fi
