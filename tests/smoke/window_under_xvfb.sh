#!/usr/bin/env bash
# window_under_xvfb.sh KUBOLUX4 SCENE -- the real SDL window under Xvfb shows
# what the headless run shows: the title menu and a picture of manual control
# (past its two help pages), screen for screen.
# Exit 77 (skipped) when Xvfb is not installed.
set -euo pipefail
program=$1 scene=$2
command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() {  # run VIDEO: both screenshots as VIDEO-menu.png and VIDEO-picture.png
  KUBOLUX_VIDEO=$1 KUBOLUX_CLOCK=10:00:00 SDL_AUDIODRIVER=dummy \
  KUBOLUX_KEYS="shot:$work/$1-menu.png Enter Space Space shot:$work/$1-picture.png Esc Esc" \
    timeout 60 "$program" "$scene" /d9600 /f2000 > "$work/$1.out" 2>&1
}
run headless
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c "$(declare -f run); work='$work' program='$program' scene='$scene' run window"
for shot in menu picture; do
  cmp "$work/headless-$shot.png" "$work/window-$shot.png" || { echo "window and headless differ: $shot"; exit 1; }
done
cmp "$work/headless.out" "$work/window.out" || { echo "window and headless wrote different text"; exit 1; }
# the terminal shows what the emulated text screen still holds: the mode change cleared it
if grep -q "Wenn Sie jetzt Text sehen" "$work/window.out"; then
  echo "the mode message was left in the terminal"; exit 1
fi
echo "window under Xvfb: same screens as headless"
