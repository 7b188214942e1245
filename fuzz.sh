#!/usr/bin/env bash
# fuzz.sh [SECONDS] -- builds the libFuzzer targets of fuzz/ with clang 16 (build-fuzz/) and runs
# each for SECONDS (default 60) on its corpus: the seeds of fuzz/seeds/<target>/ (and scenes/
# for the scene reader) plus what earlier runs found. Prints executions and findings per target;
# findings are kept in build-fuzz/findings/<target>/. Exit code 1 when anything was found.
# Without a clang that has libFuzzer it says so and ends with 0 (nothing to run).
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-60}
case "$seconds" in '' | *[!0-9]*) echo "Aufruf: ./fuzz.sh [SEKUNDEN]" >&2; exit 1 ;; esac

scripts/install-deps.sh fuzz || echo "fuzz: clang 16 could not be installed"

# A clang of version 15 or later that links libFuzzer (Debian 12's clang 14
# fails on this code).
compiler=""
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' > "$probe/t.cpp"
for candidate in clang++-16 clang++-17 clang++-18 clang++; do
  command -v "$candidate" > /dev/null || continue
  major=$("$candidate" -dumpversion | cut -d. -f1)
  [ "$major" -ge 15 ] 2>/dev/null || continue
  if "$candidate" -fsanitize=fuzzer "$probe/t.cpp" -o "$probe/t" 2> /dev/null; then
    compiler=$candidate
    break
  fi
done
if [ -z "$compiler" ]; then
  echo "fuzz: skipped, no clang 15 or later with libFuzzer (clang-16, libclang-rt-16-dev)"
  exit 0
fi
c_compiler=${compiler/clang++/clang}

jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
cmake -S . -B build-fuzz -DKUBOLUX_FUZZ=ON -DKUBOLUX_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER="$c_compiler" -DCMAKE_CXX_COMPILER="$compiler" > /dev/null
cmake --build build-fuzz -j"$jobs" > build-fuzz/build.log 2>&1 || { cat build-fuzz/build.log; exit 1; }

# Inputs libFuzzer kept as findings (slow units are no findings).
count_findings() {
  find "$1" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l
}

found=0
printf '%-20s %12s %9s\n' "target" "executions" "findings"
for binary in build-fuzz/fuzz/*_fuzz; do
  target=$(basename "$binary" _fuzz)
  corpus=build-fuzz/corpus/$target
  findings=build-fuzz/findings/$target
  mkdir -p "$corpus" "$findings"
  cp -n fuzz/seeds/"$target"/* "$corpus"/ 2> /dev/null || true
  [ "$target" = scene_reader ] && cp -n scenes/*.3dd "$corpus"/
  before=$(count_findings "$findings")
  log=build-fuzz/$target.log
  # the mesh import's reading child has limits of its own: the fuzzer's malloc and RSS watch
  # would report its large requests from inside the child; the sanitizer refuses them instead
  limits=() asan=detect_leaks=1
  if [ "$target" = mesh_import ]; then
    limits=(-rss_limit_mb=0) asan=$asan:max_allocation_size_mb=256:allocator_may_return_null=1
  fi
  # the programs' own output closed (libFuzzer reports on a copy of stderr); a finding stops the run
  KUBOLUX_VIDEO=headless ASAN_OPTIONS=$asan UBSAN_OPTIONS=print_stacktrace=1 \
    "$binary" -max_total_time="$seconds" -print_final_stats=1 -close_fd_mask=3 -timeout=20 \
      "${limits[@]}" -artifact_prefix="$findings/" "$corpus" > "$log" 2>&1 || true
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  new=$(($(count_findings "$findings") - before))
  if [ -z "$runs" ]; then
    new=$((new > 0 ? new : 1))  # ended without its statistics: a finding of its own
    runs=0
  fi
  printf '%-20s %12s %9s\n' "$target" "$runs" "$new"
  if [ "$new" -gt 0 ]; then
    found=1
    grep -E "ERROR|SUMMARY|runtime error" "$log" | head -5 || true
    echo "  (log: $log, inputs: $findings/)"
  fi
done
exit $found
