#!/usr/bin/env bash
# run.sh -- the browser build's test: the page of build-web/ in Debian's chromium, headless,
# against the desktop programs of build/ (tests/web/browser_tests.mjs).
#   tests/web/run.sh [WEB_DIR [BUILD_DIR]]
set -euo pipefail
cd "$(dirname "$0")/../.."
web=$(realpath "${1:-build-web}")
build=$(realpath "${2:-build}")
browser=$(tests/web/prepare.sh "$web")
rm -rf "$web/test-output"  # pictures of an earlier run that differed
export TZ=UTC  # the same dates in the file picker on both sides
node "$web/browser-test/browser_tests.mjs" "$web" "$build" "$(pwd)/scenes" "$web/test-output" "$browser"
