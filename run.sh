#!/usr/bin/env bash
# run.sh -- installs what is missing, builds and starts the viewer (arguments are passed on).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DKUBOLUX_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
if [ -x build/KUBOLUX4 ]; then
  exec build/KUBOLUX4 "$@"
fi
exec build/platform-demo "$@"
