#!/usr/bin/env bash
# check-package.sh [BUILD_DIRECTORY] -- installs the Debian package cpack makes of
# the build (dpkg -i), runs the installed programs from another directory (the
# viewer headless on an installed sample scene and on a mesh, scene-render,
# grafconf), validates the desktop entry, checks the file types, and removes
# the package again. Needs root or sudo; skipped (exit 0) without them.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(realpath "${1:-build}")"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! sudo -n true 2>/dev/null; then echo "check-package: no root, skipped"; exit 0; fi
  sudo="sudo -n"
fi
work=$(mktemp -d)
installed=0
cleanup() {
  [ "$installed" = 1 ] && $sudo dpkg --purge kubolux4 > /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
if dpkg-query -W -f='${Status}' kubolux4 2>/dev/null | grep -q "install ok installed"; then
  echo "check-package: kubolux4 is installed already; not touched" >&2
  exit 1
fi
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" > cpack.log 2>&1) ||
  { cat "$work/cpack.log"; exit 1; }
installed=1
$sudo dpkg -i "$work"/kubolux4_*.deb > /dev/null

# the installed programs, from an empty directory, for a user without a configuration
mkdir "$work/elsewhere" "$work/home"
cd "$work/elsewhere"
run() { env -i PATH=/usr/bin:/bin HOME="$work/home" KUBOLUX_VIDEO=headless "$@"; }
shares=/usr/share/kubolux4
run KUBOLUX_KEYS="shot:$work/scene.png Esc" KUBOLUX_TRACE="$work/scene.trace" \
  KUBOLUX4 $shares/scenes/haus.3dd /d9600 /f2000 > /dev/null
grep -qx "mode 115" "$work/scene.trace" || { echo "the viewer set no 800x600x24 mode"; exit 1; }
[ -s "$work/scene.png" ] || { echo "no picture of the installed sample scene"; exit 1; }
printf 'v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n' > "$work/tetra.obj"
run KUBOLUX_KEYS="Enter Space Space shot:$work/mesh.png Esc Esc" KUBOLUX4 "$work/tetra.obj" \
  /d9600 /f2000 > /dev/null
[ -s "$work/mesh.png" ] || { echo "no picture of the mesh"; exit 1; }
run scene-render $shares/scenes/uhr.3dd $shares/scenes/uhr.seq --clock 10:08:30 \
  --frames "$work/frames" > /dev/null 2>&1
[ -s "$work/frames/bild0024.png" ] || { echo "scene-render wrote no 24 pictures"; exit 1; }
run grafconf --version | grep -qx "grafconf [0-9.]*"
run KUBOLUX4 --version | grep -qx "KUBOLUX4 [0-9.]*"
for dir in "$work/elsewhere" "$work/home"; do
  [ -z "$(ls -A "$dir")" ] || { echo "files left behind in $dir"; exit 1; }
done

desktop-file-validate /usr/share/applications/kubolux4.desktop
grep -qx "MimeType=application/x-kubolux4-scene;" /usr/share/applications/kubolux4.desktop
for type in x-kubolux4-scene x-kubolux4-sequence; do
  [ -f "/usr/share/mime/application/$type.xml" ] || { echo "file type $type not registered"; exit 1; }
done

$sudo dpkg --purge kubolux4 > /dev/null
installed=0
for path in /usr/bin/KUBOLUX4 /usr/share/kubolux4 /usr/share/mime/application/x-kubolux4-scene.xml; do
  [ ! -e "$path" ] || { echo "left after removal: $path"; exit 1; }
done
echo "package installed, run from another directory and removed"
