#!/usr/bin/env bash
# record-sample-sequences.sh -- records scenes/uhr.seq and scenes/haus.seq with the viewer itself.
#
# The viewer runs headless in a scratch directory; manual control records the
# pictures with "s" while the keys turn the view. Usage:
#   scripts/record-sample-sequences.sh [path/to/KUBOLUX4]
set -euo pipefail
cd "$(dirname "$0")/.."
viewer="$(realpath "${1:-build/KUBOLUX4}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp scenes/uhr.3dd scenes/haus.3dd "$work/"

# repeat N KEYS: the keys N times
repeat() {
  local n=$1 keys=$2 out=""
  for ((i = 0; i < n; i++)); do out+=" $keys"; done
  echo "$out"
}

# record SCENE DISTANCE FOCAL NAME KEYS: manual control from the title menu,
# filled pictures, the first "s" naming the file, KEYS, then Esc Esc.
record() {
  local scene=$1 distance=$2 focal=$3 name=$4 keys=$5
  (cd "$work" && env KUBOLUX_VIDEO=headless KUBOLUX_CLOCK=10:00:00 \
    KUBOLUX_KEYS="Enter Space Space \"c\" \"s\" \"$name\" Enter $keys Esc Esc" \
    "$viewer" "$scene" "/d$distance" "/f$focal" >/dev/null)
  cp "$work/$name" "scenes/$name"
  echo "scenes/$name: $(stat -c %s "scenes/$name") bytes"
}

# the clock: the view swings about the y axis, 0° to 36°, back to -36° and up to -6° (24 pictures)
record uhr.3dd 4000 2000 uhr.seq \
  "$(repeat 6 'Left "s"') $(repeat 12 'Right "s"') $(repeat 5 'Left "s"')"

# the house: once around it in steps of 10° (36 pictures), then six steps closer
record haus.3dd 9600 2000 haus.seq \
  "\"****\" $(repeat 35 'Left "s"') Left $(repeat 6 'Home "s"')"
