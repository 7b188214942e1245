#!/usr/bin/env bash
# run.sh -- installs what is missing, builds and starts the viewer (arguments are passed on).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh run
cmake -S . -B build -DKUBOLUX_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"
if [ $# -eq 0 ]; then
  set -- scenes/wuerfel.3dd /d9600 /f2000
fi
exec build/KUBOLUX4 "$@"
