#!/usr/bin/env bash
# make-icon.sh -- the program's icon, drawn by the viewer itself: the house of
# scenes/haus.3dd is played once with the metafile on, the metafile's box is
# made a square round the house, mtf2svg turns it into OUT/kubolux4.svg and
# rsvg-convert into OUT/kubolux4-SIZE.png for each size of the icon theme.
#   tools/make-icon.sh BUILD_DIRECTORY OUT_DIRECTORY
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "$1")"
mkdir -p "$2"
out="$(realpath "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$source_dir/scenes/haus.3dd" "$work/"
# manual control, filled, turned a little; one picture recorded, then played into haus001.MTF
# (a sanitizer build's programs end with their records allocated, as by design: no leak report)
export ASAN_OPTIONS=detect_leaks=0
(cd "$work" && env -i PATH="$PATH" ASAN_OPTIONS="$ASAN_OPTIONS" KUBOLUX_VIDEO=headless KUBOLUX_CLOCK=10:00:00 \
  KUBOLUX_KEYS='Enter Space Space "c" Left Left Left Up "s" Enter "m" "p" Enter wait:100 Esc Esc' \
  "$build/KUBOLUX4" haus.3dd /d9600 /f2000 >/dev/null 2>&1) || true
[ -s "$work/haus001.MTF" ] || { echo "make-icon: the viewer wrote no metafile" >&2; exit 1; }
# the square box round every polygon's corners, with a margin of a twelfth
awk '
  $1 == "fp" { for (i = 3; i < 3 + 2 * $2; i += 2) {
      if (n++ == 0) { x0 = x1 = $i; y0 = y1 = $(i + 1) }
      if ($i < x0) x0 = $i; if ($i > x1) x1 = $i
      if ($(i + 1) < y0) y0 = $(i + 1); if ($(i + 1) > y1) y1 = $(i + 1) } }
  $1 != "bb" { body = body $0 "\n" }
  END {
    side = (x1 - x0 > y1 - y0 ? x1 - x0 : y1 - y0); side += int(side / 6)
    cx = int((x0 + x1) / 2); cy = int((y0 + y1) / 2)
    printf "bb %d %d %d %d\n%s", cx - int(side / 2), cy - int(side / 2),
           cx - int(side / 2) + side - 1, cy - int(side / 2) + side - 1, body }
' "$work/haus001.MTF" | tr -d '\r' > "$work/icon.mtf"
"$build/mtf2svg" "$work/icon.mtf" "$out/kubolux4.svg"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" "$out/kubolux4.svg" -o "$out/kubolux4-$size.png"
done
