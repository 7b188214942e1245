#!/usr/bin/env bash
# install-deps.sh -- installs the packages a task needs, when missing. For Debian
# and Ubuntu (apt-get and dpkg); elsewhere install the same libraries by hand.
#
#   scripts/install-deps.sh run     building and running the programs (./run.sh)
#   scripts/install-deps.sh test    ... and the tests (./test.sh, CI)
#   scripts/install-deps.sh bench   ... and the benchmarks (./bench.sh)
#   scripts/install-deps.sh fuzz    ... and the fuzz targets' compiler (./fuzz.sh)
#   scripts/install-deps.sh web     the browser build (./web.sh) and its browser test
#   scripts/install-deps.sh         everything
set -euo pipefail
# compiler, build, PNG screenshots, the SDL2 window and sound, the fonts the
# font converter reads at build time (zlib for its PCF files), the mesh import
# and export (assimp; libjpeg for the JPEG textures, libpng is there for the PNG
# ones), animated GIFs (giflib, libimagequant, found through pkg-config),
# pictures in the terminal (chafa with its GLib), the glTF export (tinygltf),
# videos (libavformat, libavcodec with its H.264 and VP9 encoders, libswscale),
# rsvg-convert for the icon's sizes (and the SVG drawings of metafiles in the
# tests)
run=(build-essential cmake pkg-config libpng-dev zlib1g-dev libsdl2-dev xfonts-base
     libassimp-dev libjpeg-dev libgif-dev libimagequant-dev libchafa-dev libglib2.0-dev
     libtinygltf-dev libavformat-dev libavcodec-dev libavutil-dev libswscale-dev librsvg2-bin)
# GoogleTest; tmux for the terminal tests; Xvfb (with xauth for xvfb-run, xprop and
# xdotool to read the window's title and type into it) for the window tests;
# clang-format for the layout check; Google Benchmark, since the tests build the
# benchmarks too; for the package (cpack, ./test.sh installs it): dpkg-dev
# (dpkg-shlibdeps), lintian, desktop-file-utils (desktop-file-validate) and
# shared-mime-info (the file types)
test=(libgtest-dev tmux xvfb xauth x11-utils xdotool clang-format libbenchmark-dev
      dpkg-dev lintian desktop-file-utils shared-mime-info)
# Google Benchmark; the peers the benchmarks measure against: OSMesa (llvmpipe,
# found through pkg-config) and tinyobjloader
bench=(libbenchmark-dev libosmesa6-dev libtinyobjloader-dev)
# clang 16 with libFuzzer (Debian 12's clang 14 fails on the scene reader)
fuzz=(clang-16 libclang-rt-16-dev)
# the browser build: emscripten, and the host's compiler with libpng, zlib and the X11 fonts for
# the font converter; chromium runs its test headless (with Node.js's npm for playwright-core)
web=(build-essential libpng-dev zlib1g-dev xfonts-base emscripten chromium)
case "${1:-all}" in
  run) packages=("${run[@]}") ;;
  test) packages=("${run[@]}" "${test[@]}") ;;
  bench) packages=("${run[@]}" "${bench[@]}") ;;
  fuzz) packages=("${run[@]}" "${fuzz[@]}") ;;
  web) packages=("${web[@]}") ;;
  all) packages=("${run[@]}" "${test[@]}" "${bench[@]}" "${fuzz[@]}" "${web[@]}") ;;
  *) echo "usage: $0 [run|test|bench|fuzz|web]" >&2; exit 2 ;;
esac
if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  echo "install-deps.sh is for Debian and Ubuntu; please install: ${packages[*]}" >&2
  exit 0
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}"
