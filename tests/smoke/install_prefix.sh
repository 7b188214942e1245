#!/usr/bin/env bash
# install_prefix.sh BUILD_DIR -- cmake --install into a scratch prefix, then the
# installed programs run from another directory with the installed files.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
elsewhere=$(mktemp -d)
trap 'rm -rf "$prefix" "$elsewhere"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
for file in bin/KUBOLUX4 bin/grafconf bin/scene-render share/kubolux4/GRAFCARD.CFG \
            share/kubolux4/scenes/wuerfel.3dd share/doc/kubolux4/README.md \
            share/man/man1/KUBOLUX4.1.gz share/man/man1/grafconf.1.gz; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
[ ! -e "$prefix/bin/GRAFCARD.CFG" ] || { echo "GRAFCARD.CFG installed in bin/"; exit 1; }
cd "$elsewhere"
"$prefix/bin/KUBOLUX4" --version | grep -qx "KUBOLUX4 [0-9.]*"
"$prefix/bin/grafconf" --version | grep -qx "grafconf [0-9.]*"
# the viewer reads the default GRAFCARD.CFG of share/kubolux4 and quits from the title
# menu (the shot holds the Esc back until the menu waits for a key)
# (the mode it set, from its trace: the card's lines go with the text screen)
view() {
  rm -f "$prefix/trace.txt"
  env -i PATH=/usr/bin:/bin KUBOLUX_VIDEO=headless KUBOLUX_KEYS="shot:$prefix/menu.png Esc" \
    KUBOLUX_TRACE="$prefix/trace.txt" \
    "$prefix/bin/KUBOLUX4" "$prefix/share/kubolux4/scenes/wuerfel.3dd" /d9600 /f2000 > /dev/null
  cat "$prefix/trace.txt"
}
out=$(view)
grep -qx "mode 115" <<< "$out" || { echo "$out"; exit 1; }  # VESA 800 x 600 x 16777216
# grafconf without a user directory (no HOME) writes the program's directory, never the
# shared default; the viewer then starts in the choice
env -i PATH=/usr/bin:/bin KUBOLUX_VIDEO=headless KUBOLUX_KEYS="Home Enter Enter" "$prefix/bin/grafconf" > /dev/null
out=$(view)
grep -qx "mode D" <<< "$out" || { echo "$out"; exit 1; }  # VGA Standard, its first mode
cmp "$prefix/share/kubolux4/GRAFCARD.CFG" "$(dirname "$0")/../../cardcfg/GRAFCARD.CFG"
[ -z "$(ls -A "$elsewhere")" ] || { echo "files left in the current directory"; exit 1; }
echo "installed programs run from $prefix"
