#!/usr/bin/env bash
# check-format.sh -- fails when a C++ source file differs from what .clang-format makes of it.
# With --fix the files are rewritten in place.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(--dry-run --Werror)
[ "${1:-}" = --fix ] && mode=(-i)
if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is not installed" >&2
  exit 1
fi
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format "${mode[@]}"
