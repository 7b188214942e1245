#!/usr/bin/env bash
# prepare.sh -- WEB_DIR/browser-test/ with playwright-core (from npm, for driving chromium) and
# the browser scripts of tests/web and bench/web; prints the chromium to use (KUBOLUX_CHROMIUM
# or the one on PATH). Used by tests/web/run.sh and bench/web-bench.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
web=$1
browser=${KUBOLUX_CHROMIUM:-$(command -v chromium || command -v chromium-browser || true)}
if [ -z "$browser" ]; then
  echo "no chromium on PATH (scripts/install-deps.sh web, or set KUBOLUX_CHROMIUM)" >&2
  exit 1
fi
deps="$web/browser-test"
mkdir -p "$deps"
if ! cmp -s tests/web/package-lock.json "$deps/package-lock.json" || [ ! -d "$deps/node_modules" ]; then
  cp tests/web/package.json tests/web/package-lock.json "$deps/"
  (cd "$deps" && npm ci --no-audit --no-fund --silent)
fi
cp tests/web/*.mjs bench/web/*.mjs "$deps/"
echo "$browser"
