#!/bin/bash
# A mode 7 scene in a real window, under a virtual X server: console-script
# draws it with --window (a frame on the picture's edge, a checkerboard of
# single pixels, one-pixel lines, a swatch of every colour), its waits take
# real time, and the X window's own contents, captured with xwd at a few
# window sizes, show the picture at 4:3, letterboxed, with every picture pixel
# equally wide and equally tall within one window pixel and in its right
# colour (tests/window/xwd_check.py measures and prints the figures). Closing
# the window ends the run with status 0.
#
#   tests/window/mode7_window.sh CONSOLE_SCRIPT_BINARY
CHECK="$(cd "$(dirname "$0")" && pwd)/xwd_check.py"
source "$(dirname "$0")/window_test_lib.bash" "$@"

CONSOLE_SCRIPT="$GAME_BIN"
command -v xwd >/dev/null || fail "xwd is missing (package x11-apps)"

# The checkerboard's corners, in picture pixels, and its two colours.
CHECKER_X0=16 CHECKER_Y0=16 CHECKER_X1=111 CHECKER_Y1=79
CHECKER_A=14 CHECKER_B=1
# The real time the scene's wait must take.
WAIT_MS=1500
# Window sizes tried after the first one (as the window opens on this screen).
SIZES=("1000 600" "700 700" "1111 833")

scene() {
  echo "setScreenMode 7"
  echo "drawBox 0 0 319 199 15"
  local x y
  for ((y = CHECKER_Y0; y <= CHECKER_Y1; y++)); do
    for ((x = CHECKER_X0; x <= CHECKER_X1; x++)); do
      echo "plot $x $y $(((x + y) % 2 == 0 ? CHECKER_A : CHECKER_B))"
    done
  done
  # One-pixel lines, one and two pixels apart.
  for x in 130 132 133 137; do echo "drawLine $x 16 $x 79 12"; done
  for y in 90 92 93 97; do echo "drawLine 16 $y 111 $y 10"; done
  echo "drawLine 130 90 220 130 13"
  # A swatch of every colour, 16 x 24 pixels, in a frame.
  echo "drawBox 14 148 303 175 7"
  local c
  for ((c = 0; c < 16; c++)); do
    for ((y = 150; y < 174; y++)); do echo "drawLine $((16 + c * 18)) $y $((31 + c * 18)) $y $c"; done
  done
  echo "screenshot $WORK/scene.png"
  echo "time"
  echo "wait $WAIT_MS"
  echo "time"
  # Long enough for every capture; the test closes the window before.
  echo "wait 120000"
}
scene >scene.cs

"$CONSOLE_SCRIPT" --window --mute scene.cs >"$WORK/out.txt" 2>&1 &
PID=$!
wait_for 10 has_window || fail "no window appeared"

# The scene's wait takes real time: its two clock readings are WAIT_MS apart.
waited() { [ "$(grep -c '^time ' out.txt)" -eq 2 ]; }
wait_for 20 waited || fail "the scene's wait did not end"
read -r t0 t1 < <(awk '/^time / { printf "%s ", $2 }' out.txt)
echo "wait $WAIT_MS took $(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }') ms of the real clock"
awk -v a="$t0" -v b="$t1" -v w=$WAIT_MS 'BEGIN { exit !(b - a >= w) }' ||
  fail "wait $WAIT_MS ended after $t0 -> $t1 ms"
[ -s scene.png ] || fail "the scene's screenshot was not written"

capture_and_check() {
  local name=$1
  xwd -id "$WIN" -silent -out "$name.xwd" || fail "xwd could not capture window $WIN"
  python3 "$CHECK" "$name.xwd" scene.png $CHECKER_X0 $CHECKER_Y0 $CHECKER_X1 $CHECKER_Y1 ||
    fail "the window's picture at $(xdotool getwindowgeometry "$WIN" | grep Geometry)"
}

sleep 0.5
capture_and_check first
for size in "${SIZES[@]}"; do
  # shellcheck disable=SC2086
  xdotool windowsize --sync "$WIN" $size 2>/dev/null || xdotool windowsize "$WIN" $size
  sleep 1
  capture_and_check "size-${size/ /x}"
done

alive || fail "the run ended before the window was closed"
kill -TERM "$PID"
expect_exit 0 5
echo "PASS"
