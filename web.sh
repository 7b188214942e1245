#!/usr/bin/env bash
# web.sh -- builds the viewer and grafconf for the browser into build-web/ (emscripten):
# index.html with kubolux.js, KUBOLUX4.js/.wasm/.data and grafconf.js/.wasm/.data; the
# benchmark page bench.html with bench.js/.wasm (bench/web-bench.sh).
# Serve the folder with any static web server, e.g.
#   python3 -m http.server -d build-web 8000   ->   http://127.0.0.1:8000/
# No mesh import, PNG screenshots or GIF export here: those stay in the desktop build.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh web
export NODE_PATH=/usr/share/nodejs  # emcc finds its JavaScript modules there with Debian's Node
out=build-web
jobs=${KUBOLUX_WEB_JOBS:-4}
mkdir -p "$out/host" "$out/generated/fonts"

# The built-in fonts, converted on the host as in the desktop build.
fontgen="$out/host/fontgen"
if [ ! -x "$fontgen" ] || [ -n "$(find tools/fontgen -newer "$fontgen" -name '*.cpp' -o -newer "$fontgen" -name '*.h')" ]; then
  g++ -std=c++20 -O2 -I. tools/fontgen/*.cpp -lpng -lz -o "$fontgen"
fi
fonts="$out/generated/fonts"
[ -f "$fonts/font_table.cpp" ] && [ "$fonts/font_table.cpp" -nt "$fontgen" ] ||
  "$fontgen" --fonts /usr/share/fonts/X11/misc --text-font "$fonts/text_font_8x16.cpp" --font-table "$fonts/font_table.cpp"

# Sources: every .cpp of the layers' folders (and programs/), without the files of the
# desktop's libraries (SDL's window and sound, GIF export, the terminal's pictures, videos,
# the mesh library, the export) and the .3DD writer of the import tool.
desktop_only="display_window.cpp gif.cpp speaker_audio.cpp terminal_picture.cpp terminal_cells.cpp
              worker_team.cpp video_file.cpp
              mesh_reader.cpp obj_reader.cpp mesh_animation.cpp mesh_colours.cpp mesh_faces.cpp
              mesh_framing.cpp mesh_placement.cpp texture_mean.cpp isolated_read.cpp
              isolated_child.cpp dos_io_system.cpp scene_writer.cpp"
desktop_only_folders="export"
layers=$(sed -n '/^set(KUBOLUX_LAYERS/,/)/p' cmake/modules.cmake | sed 's/set(KUBOLUX_LAYERS//; s/)//')
folders=()
for f in $layers programs; do
  case " $desktop_only_folders " in *" $f "*) continue ;; esac
  [ -d "$f" ] && folders+=("$f")
done
all=$(find "${folders[@]}" -maxdepth 1 -name '*.cpp' | sort)
sources=()
kubolux4_main="" grafconf_main=""
for f in $all; do
  name=$(basename "$f")
  case " $(echo $desktop_only) " in *" $name "*) continue ;; esac
  case "$name" in
    kubolux4_main.cpp) kubolux4_main=$f ;;
    grafconf_main.cpp) grafconf_main=$f ;;
    *_main.cpp) ;;
    *) sources+=("$f") ;;
  esac
done
sources+=("$fonts/text_font_8x16.cpp" "$fonts/font_table.cpp")

version=$(sed -n 's/^project(kubolux4 VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
make -s -f web/web.mk -j"$jobs" OUT="$out" VERSION="$version" SOURCES="${sources[*]}" \
  KUBOLUX4_MAIN="$kubolux4_main" GRAFCONF_MAIN="$grafconf_main"
cp web/index.html web/kubolux.js web/kubolux.css bench/web/bench.html "$out/"
echo "web.sh: $out/index.html (grafconf: index.html?program=grafconf)"
