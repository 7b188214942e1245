#!/usr/bin/env bash
# test.sh -- installs what is missing, builds, runs every test, the unit tests once
# more in shuffled order; installs the Debian package, runs it and removes it
# again (as root); then the browser build and its test in headless chromium;
# then the tests under the address and undefined-behaviour sanitizers
# (build-asan/); then a fuzz smoke test (fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh test
jobs=$(nproc)
# Every source file as .clang-format lays it out (scripts/check-format.sh --fix rewrites them).
scripts/check-format.sh
# The benchmarks are built too, so a change that breaks one is seen here; ./bench.sh runs them.
cmake -S . -B build -DKUBOLUX_TESTS=ON -DKUBOLUX_BENCH=ON -DKUBOLUX_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")
# The unit test programs once more, each running its tests in a random order,
# so a test that relies on what another left behind fails (the seed is printed).
find build/tests -maxdepth 1 -name '*_tests' ! -name '*_e2e_*' ! -name 'grafconf_*' ! -name 'tools_*' -print0 |
  xargs -0 -P"$jobs" -I{} bash -c 'out=$(KUBOLUX_VIDEO=headless "$1" --gtest_shuffle 2>&1) || { echo "$out"; exit 1; }' _ {}
# The package as a user installs it: dpkg -i, the installed programs, dpkg --purge.
scripts/check-package.sh build
# The browser build (build-web/, it installs emscripten and chromium) and its test: the page
# in headless chromium against the desktop programs' pictures (KUBOLUX_SKIP_WEB=1 leaves it out).
if [ "${KUBOLUX_SKIP_WEB:-0}" != 1 ]; then
  ./web.sh
  tests/web/run.sh build-web build
fi
if [ "${KUBOLUX_SKIP_SANITIZERS:-0}" != 1 ]; then
  cmake -S . -B build-asan -DKUBOLUX_SANITIZE=ON -DKUBOLUX_WERROR=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build build-asan -j"$jobs"
  # Programs end through exit() with their records still allocated, as the
  # run-time library's Halt did, so leak reports would only list those.
  (cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --output-on-failure -j"$jobs")
fi

# Fuzz smoke test: each libFuzzer target of fuzz/ a few seconds on its corpus
# (skipped with a message when no suitable clang is installed).
if [ "${KUBOLUX_SKIP_FUZZ:-0}" != 1 ]; then
  ./fuzz.sh 5
fi
