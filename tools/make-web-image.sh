#!/usr/bin/env bash
# make-web-image.sh -- docs/images/web.png, the README's picture of the browser page: builds the
# page (./web.sh) and photographs it in headless chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
./web.sh >/dev/null
browser=$(tests/web/prepare.sh build-web)
TZ=UTC node build-web/browser-test/page_image.mjs build-web "$browser" docs/images/web.png
echo "docs/images/web.png"
