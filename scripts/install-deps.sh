#!/usr/bin/env bash
# Installs the Debian packages the build, the games and the tests need: only
# those that are missing, with one apt-get update before the first install.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libpng-dev zlib1g-dev
  console-data             # the code-page-437 glyphs, read at build time
  libgtest-dev libbenchmark-dev
  xvfb xdotool x11-apps x11-utils sox  # window tests (xwd captures a window, xwininfo
                                       # names the root) and sound measurements
  python3                  # reads the window captures
)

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
