#!/bin/bash
# Whole frames: the shooter's window shows only pictures the game had
# finished. Each face moves by an erase and a draw a few steps apart; a frame
# taken between the two lacks the face. The first seconds of play in a real
# window, a keypad key held for part of them, with a screenshot of what the
# window shows every 16 ms (a frame at 60 Hz): none may lack a face. The same
# script headless shows all three in every picture, which checks the
# checker.
#
#   tests/window/veldrak_frames.sh VELDRAK_BINARY
FACES="$(cd "$(dirname "$0")" && pwd)/veldrak_faces.py"
source "$(dirname "$0")/window_test_lib.bash" "$@"

FRAMES=150
python3 - "$FRAMES" >frames.script <<'PY'
import sys
events = [(300, "press space"), (1200, "down kp4"), (2000, "up kp4")]
events += [(700 + 16 * i, f"screenshot frame{i:03d}.png") for i in range(int(sys.argv[1]))]
for at, what in sorted(events):
    print(at, what)
PY

mkdir headless
(cd headless && "$GAME_BIN" --headless --script ../frames.script --time-limit 3.3 >/dev/null 2>&1)
[ "$(ls headless/frame*.png 2>/dev/null | wc -l)" -eq "$FRAMES" ] ||
  fail "the headless run wrote $(ls headless | wc -l) screenshots, not $FRAMES"
python3 "$FACES" headless/frame*.png >headless.txt ||
  fail "the headless pictures lack faces, so the checker is wrong: $(tail -1 headless.txt)"

start_game --script frames.script
wait_for 15 test -s "frame$(printf %03d $((FRAMES - 1))).png" ||
  fail "the window wrote $(ls frame*.png 2>/dev/null | wc -l) of its $FRAMES screenshots"
sleep 0.2
alive || fail "the game ended during the play"
python3 "$FACES" frame*.png >window.txt || {
  sed 's/^/  /' window.txt
  fail "frames of the window lack a face"
}
echo "window: $(tail -1 window.txt)"
kill -TERM "$PID"  # as a closed window
expect_exit 0 5
echo "PASS"
