#!/usr/bin/env bash
# readme_images.sh BUILD_DIR -- tools/make-readme-images.sh twice makes the same files, byte for byte.
set -euo pipefail
build=$1
here="$(cd "$(dirname "$0")" && pwd)"
first=$(mktemp -d)
second=$(mktemp -d)
trap 'rm -rf "$first" "$second"' EXIT
"$here/../../tools/make-readme-images.sh" "$build" "$first" > /dev/null
"$here/../../tools/make-readme-images.sh" "$build" "$second" > /dev/null
count=0
for file in "$first"/*; do
  cmp "$file" "$second/$(basename "$file")" || { echo "differs: $(basename "$file")"; exit 1; }
  count=$((count + 1))
done
[ "$count" -eq 11 ] || { echo "$count pictures instead of 11"; exit 1; }
echo "README pictures made twice: identical"
