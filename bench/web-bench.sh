#!/usr/bin/env bash
# web-bench.sh -- the browser build against the desktop one: the filled picture of the
# 70,000-triangle torus at 640 x 480 x 24 (bench/web/torus_picture.cpp) natively and in
# headless chromium (goal: at most 3 times the native time), and the page's download size
# without the scenes (goal: under 2 MB). Builds what is missing first.
#   bench/web-bench.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
./web.sh >/dev/null
cmake -S . -B "$build" -DKUBOLUX_BENCH=ON >/dev/null
cmake --build "$build" -j4 --target torus_picture >/dev/null
browser=$(tests/web/prepare.sh build-web)
read -r _ native_min native_median < <("$build/bench/torus_picture" | grep "^torus_picture_ms")
read -r _ web_min web_median < <(node build-web/browser-test/run_bench.mjs build-web "$browser")
echo "torus 640x480x24 filled, ms (min median): native $native_min $native_median, browser $web_min $web_median"
awk -v a="$web_median" -v b="$native_median" 'BEGIN { printf "ratio_browser_to_native %.2f (goal <= 3)\n", a / b }'
files=(build-web/index.html build-web/kubolux.js build-web/kubolux.css build-web/KUBOLUX4.js build-web/KUBOLUX4.wasm)
bytes=$(cat "${files[@]}" | wc -c)
gzipped=$(for f in "${files[@]}"; do gzip -9c "$f"; done | wc -c)
echo "download_bytes $bytes (gzip $gzipped; goal < 2000000; scenes in KUBOLUX4.data: $(wc -c < build-web/KUBOLUX4.data))"
