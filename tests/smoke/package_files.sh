#!/usr/bin/env bash
# package_files.sh BUILD_DIR -- cpack's Debian package holds exactly the files of
# the table below, with the dependencies of the libraries it links; lintian
# finds no error in it; the tarball holds the same files.
# Exit 77 (skipped) without dpkg-deb.
set -euo pipefail
build=$(realpath "$1")
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
expected="usr/bin/KUBOLUX4
usr/bin/grafconf
usr/bin/mtf2svg
usr/bin/scene-export
usr/bin/scene-import
usr/bin/scene-render
usr/share/applications/kubolux4.desktop
usr/share/doc/kubolux4/README.md
usr/share/doc/kubolux4/changelog.gz
usr/share/doc/kubolux4/copyright
usr/share/icons/hicolor/128x128/apps/kubolux4.png
usr/share/icons/hicolor/16x16/apps/kubolux4.png
usr/share/icons/hicolor/24x24/apps/kubolux4.png
usr/share/icons/hicolor/256x256/apps/kubolux4.png
usr/share/icons/hicolor/32x32/apps/kubolux4.png
usr/share/icons/hicolor/48x48/apps/kubolux4.png
usr/share/icons/hicolor/64x64/apps/kubolux4.png
usr/share/icons/hicolor/scalable/apps/kubolux4.svg
usr/share/kubolux4/GRAFCARD.CFG
usr/share/kubolux4/scenes/haus.3dd
usr/share/kubolux4/scenes/haus.seq
usr/share/kubolux4/scenes/kugeln.3dd
usr/share/kubolux4/scenes/uhr.3dd
usr/share/kubolux4/scenes/uhr.seq
usr/share/kubolux4/scenes/wuerfel.3dd
usr/share/man/man1/KUBOLUX4.1.gz
usr/share/man/man1/grafconf.1.gz
usr/share/man/man1/mtf2svg.1.gz
usr/share/man/man1/scene-export.1.gz
usr/share/man/man1/scene-import.1.gz
usr/share/man/man1/scene-render.1.gz
usr/share/mime/packages/kubolux4.xml"
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work" > cpack.log 2>&1) ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/kubolux4_*.deb)
tgz=$(ls "$work"/kubolux4-*.tar.gz)
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort)
diff <(echo "$expected") <(echo "$files") || { echo "the package's files differ from the table"; exit 1; }
archive=$(tar -tzf "$tgz" | grep -v '/$' | sed 's|^[^/]*/||' | sort)
diff <(echo "$expected" | sed 's|^usr/||') <(echo "$archive") ||
  { echo "the tarball's files differ from the table"; exit 1; }
# programs executable, data files not
dpkg-deb -c "$deb" | awk '$1 ~ /^d/ { next }
                          $6 ~ /usr\/bin\// && $1 != "-rwxr-xr-x" { print; bad = 1 }
                          $6 ~ /usr\/share\// && $1 != "-rw-r--r--" { print; bad = 1 }
                          END { exit bad }'
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libsdl2-2.0-0 libpng16-16 libassimp5 libgif7 libimagequant0; do
  grep -q "$library" <<< "$depends" || { echo "no dependency on $library: $depends"; exit 1; }
done
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" > "$work/lintian.txt" 2>&1 || true
  if grep -q '^E:' "$work/lintian.txt"; then cat "$work/lintian.txt"; exit 1; fi
fi
echo "package: $(basename "$deb") and $(basename "$tgz") with the expected $(wc -l <<< "$files") files"
