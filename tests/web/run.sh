#!/usr/bin/env bash
# run.sh -- the browser build's test: the page of build-web/ in Debian's chromium, headless,
# against the desktop programs of build/ (tests/web/browser_tests.mjs).
#   tests/web/run.sh [WEB_DIR [BUILD_DIR]]
# chromium is taken from KUBOLUX_CHROMIUM or PATH; playwright-core (drives it) from npm.
set -euo pipefail
cd "$(dirname "$0")/../.."
web=$(realpath "${1:-build-web}")
build=$(realpath "${2:-build}")
browser=${KUBOLUX_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [ -z "$browser" ]; then
  echo "tests/web/run.sh: no chromium on PATH (scripts/install-deps.sh web, or KUBOLUX_CHROMIUM)" >&2
  exit 1
fi
# playwright-core for driving the browser, beside the page's build
deps="$web/browser-test"
mkdir -p "$deps"
if ! cmp -s tests/web/package-lock.json "$deps/package-lock.json" || [ ! -d "$deps/node_modules" ]; then
  cp tests/web/package.json tests/web/package-lock.json "$deps/"
  (cd "$deps" && npm ci --no-audit --no-fund --silent)
fi
export TZ=UTC
cp tests/web/browser_tests.mjs "$deps/"
node "$deps/browser_tests.mjs" "$web" "$build" "$web/test-output" "$browser"
