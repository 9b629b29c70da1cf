#!/usr/bin/env bash
# Installs the Debian packages the build, the games and the tests need: only
# those that are missing, with one apt-get update before the first install.
#
#   scripts/install-deps.sh        what ./play and ./test need
#   scripts/install-deps.sh fuzz   and the fuzz build's compiler (scripts/fuzz)
#   scripts/install-deps.sh sound  and a sound server with a null sink and its
#                                  recorder (tests/sound/)
#   scripts/install-deps.sh web    and Emscripten, node and headless Chromium,
#                                  for the web pages (scripts/build-web) and
#                                  their tests (tests/web/)
#   scripts/install-deps.sh deb    and Debian's packaging tools, for the game
#                                  package (scripts/build-deb) and its test
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libpng-dev zlib1g-dev
  libsndfile1-dev          # --wav renders (RF64 past 4 GiB) and measure-sound's reading
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev  # --video's MP4 (H.264, AAC)
  ffmpeg                   # the video tests read clips back with ffprobe and ffmpeg
  console-data             # the code-page-437 glyphs, read at build time
  libgtest-dev libbenchmark-dev
  xvfb xdotool x11-apps x11-utils sox  # window tests (xwd captures a window, xwininfo
                                       # names the root) and sound measurements
  tmux                     # terminal tests (a pane to play in, read back)
  x11-xkb-utils            # setxkbmap: a window test on a layout with AltGr
  linux-perf               # scripts/measure-veldrak.sh counts passes with perf probe
  python3                  # reads the window captures
  help2man                 # the man pages, from each program's --help
  desktop-file-utils appstream man-db  # the install test checks what an install puts in place
)
if [ "${1:-}" = fuzz ]; then
  # libFuzzer comes with clang's runtime. Clang 14 has no std::source_location
  # with this libstdc++, which the console uses, so the fuzz build takes 19.
  packages+=(clang-19 libclang-rt-19-dev)
fi
if [ "${1:-}" = web ]; then
  # node runs Emscripten's tools and the web tests (its npm installs their
  # pinned puppeteer-core); the tests drive Debian's headless Chromium.
  packages+=(emscripten nodejs chromium-headless-shell)
fi
if [ "${1:-}" = deb ]; then
  # dpkg-shlibdeps and dpkg-gencontrol find the dependencies and write the
  # control file; fakeroot gives the files root's ownership; lintian checks.
  packages+=(dpkg-dev fakeroot lintian)
fi
if [ "${1:-}" = sound ]; then
  packages+=(pulseaudio pulseaudio-utils)  # the server and parec
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${missing[*]}" >&2
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
