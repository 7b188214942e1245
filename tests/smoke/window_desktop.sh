#!/usr/bin/env bash
# window_desktop.sh BUILD_DIR -- the real window under Xvfb, driven through the X
# server: a click captures the mouse and the title says so in UTF-8 (WM_NAME
# and _NET_WM_NAME, read back with xprop); Ctrl+C in grafconf's window ends it
# as Ctrl-Break (exit code 255, the old GRAFCARD.CFG unchanged).
# Exit 77 (skipped) when Xvfb, xdotool or xprop is not installed.
set -euo pipefail
build=$(realpath "$1")
for tool in xvfb-run xdotool xprop; do
  command -v $tool >/dev/null || { echo "$tool is not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/KUBOLUX4" "$build/GRAFCARD.CFG" "$build/grafconf" "$work/"
cp "$(dirname "$0")/../../scenes/wuerfel.3dd" "$work/"

cat > "$work/desktop.sh" <<'SCRIPT'
set -u
cd "$1"
export KUBOLUX_VIDEO=window SDL_AUDIODRIVER=dummy KUBOLUX_CLOCK=10:00:00
# the window of program $1 (its name), once it is shown
window() {
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -1)
    [ -n "$id" ] && { echo "$id"; return; }
    sleep 0.1
  done
}
# the viewer in manual control (the mouse keys on); the script then waits
KUBOLUX_KEYS="Enter Space Space wait:20000 Esc Esc" timeout 60 ./KUBOLUX4 wuerfel.3dd /d9600 /f2000 \
  > viewer.out 2>&1 &
viewer=$!
id=$(window KUBOLUX4)
sleep 0.5
xdotool mousemove --window "$id" 50 50 click 1
sleep 0.5
xprop -id "$id" WM_NAME _NET_WM_NAME > title.txt
kill -TERM $viewer
wait $viewer
# grafconf waiting in its card list: Ctrl+C
LC_ALL=C timeout 60 ./grafconf > grafconf.out 2>&1 &
grafconf=$!
id=$(window grafconf)
sleep 0.5
xdotool mousemove --window "$id" 50 50 key ctrl+c
wait $grafconf
echo $? > grafconf.rc
SCRIPT
xvfb-run -a -s "-screen 0 1920x1080x24" bash "$work/desktop.sh" "$work"
hint="KUBOLUX4 – Maus gefangen: Strg+F10 gibt sie frei"
grep -qxF "WM_NAME(UTF8_STRING) = \"$hint\"" "$work/title.txt" ||
  grep -qxF "WM_NAME(UTF-8) = \"$hint\"" "$work/title.txt" ||
  { echo "WM_NAME without the hint:"; cat "$work/title.txt"; exit 1; }
grep -qxF "_NET_WM_NAME(UTF8_STRING) = \"$hint\"" "$work/title.txt" ||
  { echo "_NET_WM_NAME without the hint:"; cat "$work/title.txt"; exit 1; }
[ "$(cat "$work/grafconf.rc")" = 255 ] ||
  { echo "grafconf ended with $(cat "$work/grafconf.rc") on Ctrl+C"; cat "$work/grafconf.out"; exit 1; }
cmp "$work/GRAFCARD.CFG" "$build/GRAFCARD.CFG"
[ -z "$(ls "$work" | grep -i '\.tmp$')" ] || { echo "grafconf left its new file"; exit 1; }
echo "window: the title holds the hint in UTF-8, Ctrl+C ends grafconf (255)"
