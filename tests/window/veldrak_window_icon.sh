#!/bin/bash
# The shooter's window, under a virtual X server: its icon is the installed
# icon's picture (the build's 96 x 96 PNG of the game's icon scene), every
# pixel of it, and resized to 100 x 100 it grows back to its minimum,
# 720 x 540.
#
#   tests/window/veldrak_window_icon.sh GAME_BINARY
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/window_test_lib.bash" "$@"

ICON_PNG="$(dirname "$GAME_BIN")/packaging/$GAME/96x96/org.example.$GAME.png"
[ -s "$ICON_PNG" ] || fail "the build has no icon $ICON_PNG"

geometry_is() { [ "$(xdotool getwindowgeometry "$WIN" | awk '/Geometry/ { print $2 }')" = "$1" ]; }

start_game
xprop -id "$WIN" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON |
  python3 "$HERE/window_icon_check.py" "$ICON_PNG" ||
  fail "the window's icon is not the game's icon"
xdotool windowsize "$WIN" 100 100
wait_for 5 geometry_is 720x540 ||
  fail "resized to 100 x 100, the window is not 720 x 540"
alive || fail "the program ended"
echo "PASS"
