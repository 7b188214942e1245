#!/usr/bin/env bash
# make-readme-images.sh -- the README's pictures, made headless from the sample scenes.
#
# Runs the programs of a build directory in a scratch copy of scenes/ with key
# scripts and a fixed virtual clock, and writes docs/images/: title.png (the
# title menu), wireframe.png, filled.png, manual.png (manual control with its
# status field and a group), choose.png (choosing a scene file), grafconf.png,
# mesh.png (a torus written as an OBJ file here, opened directly), clock.gif
# (the clock scene flying its sequence, its hands from 10:08:30 on) and
# terminal.png (manual control in a 120 × 40 terminal of tmux, in block
# characters, drawn by pane-png). Screenshots of modes with non-square pixels
# come in the monitor's 4:3 shape. The same build makes the same files, byte
# for byte: the scratch directory the picker shows has a fixed name (one run
# at a time holds it), the clock is virtual. Usage:
#   tools/make-readme-images.sh [BUILD_DIRECTORY [OUT_DIRECTORY]]
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
mkdir -p "${2:-docs/images}"
out="$(realpath "${2:-docs/images}")"
# A fixed name, since the picker shows it; made safely: created anew by this
# user (or left by an earlier run of theirs), never one that is someone else's
# or a link, and held by one run at a time.
scratch=/tmp/kubolux4-bilder
if ! mkdir -m 700 "$scratch" 2>/dev/null; then
  if [ -L "$scratch" ] || [ ! -d "$scratch" ] || [ ! -O "$scratch" ]; then
    echo "make-readme-images: $scratch is not this user's directory" >&2
    exit 1
  fi
fi
exec 9<"$scratch"
flock -n 9 || { echo "make-readme-images: another run holds $scratch" >&2; exit 1; }
find "$scratch" -mindepth 1 -delete
trap 'rm -rf "$scratch"' EXIT
work="$scratch/szenen"
mkdir -p "$work"
cp scenes/*.3dd scenes/*.seq "$work/"
touch -d "1994-06-01 12:00" "$work"/*  # the same dates in the file picker every time

into_manual="Enter Space Space"

# shoot PROGRAM NAME KEYS ARGS...: runs PROGRAM headless with KEYS, whose
# "shot:" tokens name files in the scratch directory; copies NAME.png to docs/images.
shoot() {
  local program=$1 name=$2 keys=$3
  shift 3
  (cd "$work" && env KUBOLUX_VIDEO=headless KUBOLUX_CLOCK=10:08:30 KUBOLUX_SCREENSHOT_ASPECT=1 KUBOLUX_DRIVES="C=$work" \
    KUBOLUX_KEYS="$keys" "$build/$program" "$@" >/dev/null 2>&1) || true
  [ -f "$work/$name.png" ] || { echo "make-readme-images: no picture $name.png" >&2; exit 1; }
  cp "$work/$name.png" "$out/$name.png"
  echo "$out/$name.png"
}

shoot KUBOLUX4 title "shot:title.png Esc" haus.3dd /d9600 /f2000
# wire frame of the spheres, turned, without the status field
shoot KUBOLUX4 wireframe "$into_manual \"z\" Left Left Up shot:wireframe.png Esc Esc" kugeln.3dd /p8 /d9600 /f2000
# the house filled and lit, turned, without the status field
shoot KUBOLUX4 filled "$into_manual \"c\" \"z\" Left Left Left Up shot:filled.png Esc Esc" haus.3dd /d9600 /f2000
# manual control with its status field and body 2 selected as the group
shoot KUBOLUX4 manual "$into_manual \"c\" Left Left Left Up \"02\" shot:manual.png Esc Esc" haus.3dd /d9600 /f2000
# no scene named: the viewer asks for one
shoot KUBOLUX4 choose "shot:choose.png Esc" /d9600 /f2000
shoot grafconf grafconf "shot:grafconf.png Esc"

# a torus of 24 × 12 quads with a material, as an OBJ file
awk 'BEGIN {
  pi = atan2(0, -1); n = 24; m = 12
  print "mtllib torus.mtl"
  for (i = 0; i < n; i++) for (j = 0; j < m; j++) {
    u = 2 * pi * i / n; v = 2 * pi * j / m; r = 3 + cos(v)
    printf "v %.5f %.5f %.5f\n", r * cos(u), sin(v), r * sin(u)
  }
  print "usemtl kupfer"
  for (i = 0; i < n; i++) for (j = 0; j < m; j++) {
    a = i * m + j + 1; b = ((i + 1) % n) * m + j + 1
    c = ((i + 1) % n) * m + (j + 1) % m + 1; d = i * m + (j + 1) % m + 1
    print "f", a, d, c, b
  }
}' > "$work/torus.obj"
printf 'newmtl kupfer\nKd 0.85 0.45 0.2\n' > "$work/torus.mtl"
shoot KUBOLUX4 mesh "$into_manual \"c\" \"z\" Up Up Up Up Up shot:mesh.png Esc Esc" torus.obj /d9600 /f2000

# the hands at the virtual clock's time, one second on per picture
(cd "$work" && "$build/scene-render" uhr.3dd uhr.seq --mode 640x480x8 --gif clock.gif --fps 8 \
  --clock 10:08:30 >/dev/null 2>&1)
cp "$work/clock.gif" "$out/clock.gif"
echo "$out/clock.gif"

# the viewer in a terminal: a tmux server of our own in the scratch directory,
# the pane read back once the picture stands still
tmux_run() { tmux -S "$scratch/tmux.sock" "$@"; }
tmux_run -f /dev/null start-server \; set -g status off \; new-session -d -s t -x 120 -y 40 \
  "cd '$work' && env -u DISPLAY -u WAYLAND_DISPLAY KUBOLUX_VIDEO=terminal KUBOLUX_TERMINAL_GRAPHICS=symbols \
   COLORTERM=truecolor KUBOLUX_CLOCK=10:08:30 KUBOLUX_KEYS='$into_manual \"c\" Left Left Left Up' \
   '$build/KUBOLUX4' haus.3dd /d9600 /f2000; sleep 100000"
last="" same=0
for _ in $(seq 300); do
  now="$(tmux_run capture-pane -p -e -t t)"
  if [ -n "$now" ] && [ "$now" = "$last" ] && [[ "$now" == *"48;2;"* ]]; then
    same=$((same + 1))
    [ $same -ge 10 ] && break
  else
    same=0
  fi
  last="$now"
  sleep 0.1
done
printf '%s\n' "$last" > "$work/terminal.txt"
tmux_run kill-server
"$build/pane-png" "$work/terminal.txt" "$out/terminal.png" 120 40
echo "$out/terminal.png"
