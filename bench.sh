#!/usr/bin/env bash
# bench.sh -- builds with optimisation and runs every benchmark, printing each figure.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh bench
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKUBOLUX_TESTS=OFF -DKUBOLUX_BENCH=ON >/dev/null
cmake --build build-bench -j"$(nproc)"
status=0
for b in build-bench/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  KUBOLUX_VIDEO=headless "$b" --benchmark_counters_tabular=true || status=1
done
exit $status
