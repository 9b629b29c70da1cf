#!/bin/bash
# The dodging game's window on the desktop, under a virtual X server:
#
# - its icon is the installed icon's picture (the build's 96 x 96 PNG of the
#   game's icon scene), every pixel of it;
# - it is never smaller than the text mode's picture at 4:3 (720 x 540): it
#   tells the desktop so, and a window made smaller anyway (there is no
#   window manager here to refuse) grows back to it, in each direction alone;
# - the mouse pointer is hidden over it while the game runs, shows when the
#   mouse moves, hides again after two seconds of stillness and not at once,
#   stays hidden when a key is pressed, and shows over the closing screen.
#
#   tests/window/zentar_window_desktop.sh GAME_BINARY
HERE="$(cd "$(dirname "$0")" && pwd)"
source "$HERE/window_test_lib.bash" "$@"

ICON_PNG="$(dirname "$GAME_BIN")/packaging/$GAME/96x96/org.example.$GAME.png"
[ -s "$ICON_PNG" ] || fail "the build has no icon $ICON_PNG"

geometry() { xdotool getwindowgeometry "$WIN" | awk '/Geometry/ { print $2 }'; }
geometry_is() { [ "$(geometry)" = "$1" ]; }
# The X server's own cursor image where the pointer is: pointer_shown.py
# exits 0 when it has a visible pixel, 1 when it is blank.
pointer_shown() { python3 "$HERE/pointer_shown.py" >/dev/null; }
pointer_hidden() {
  python3 "$HERE/pointer_shown.py" >/dev/null
  [ $? -eq 1 ]
}

start_game

xprop -id "$WIN" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON |
  python3 "$HERE/window_icon_check.py" "$ICON_PNG" ||
  fail "the window's icon is not the game's icon"

xprop -id "$WIN" WM_NORMAL_HINTS | grep -q "minimum size: 720 by 540" ||
  fail "the window does not tell the desktop its minimum size: $(xprop -id "$WIN" WM_NORMAL_HINTS)"
for size in "100 100:720x540" "1000 300:1000x540" "300 800:720x800" "1000 800:1000x800"; do
  xdotool windowsize "$WIN" ${size%:*}
  wait_for 5 geometry_is "${size#*:}" ||
    fail "resized to ${size%:*}, the window is $(geometry), not ${size#*:}"
done
echo "the window resized to 100 x 100 and others keeps at least 720 x 540"
alive || fail "resizing the window ended the program"

# The pointer goes on to the window, which the resizing may have moved.
xdotool mousemove --window "$WIN" 300 300
wait_for 3 pointer_shown || fail "the pointer does not show when the mouse moves over the title"
moved=$(date +%s%N)
wait_for 8 pointer_hidden || fail "the pointer stays after the mouse stopped"
still_ms=$((($(date +%s%N) - moved) / 1000000))
echo "the pointer hid after $still_ms ms of stillness"
# It is seen shown a little after it shows, on a loaded machine: only a
# pointer that hides at once, or nearly, fails.
[ "$still_ms" -ge 1000 ] || fail "the pointer hid after $still_ms ms, well before the 2 s of stillness"

key $KEY_SPACE
sleep 0.5
pointer_hidden || fail "a key showed the pointer"
xdotool mousemove --window "$WIN" 320 300
wait_for 3 pointer_shown || fail "the pointer does not show when the mouse moves in play"
wait_for 8 pointer_hidden || fail "the pointer stays in play after the mouse stopped"

# Over the closing screen the pointer shows without a move, and stays.
key $KEY_SHIFT+$KEY_Q
wait_for 5 pointer_shown || fail "the pointer does not show over the closing screen"
sleep 3
pointer_shown || fail "the pointer hid over the closing screen"
alive || fail "the window closed although the request screen shows text"

key $KEY_SPACE
expect_exit 0 5
echo "PASS"
