#!/bin/bash
# The shooter played in the window by xdotool keys and recorded, then the
# window closed: the recording replays headless as verified, and the same
# recording with a keypad press taken in a pass later is reported as
# diverged, with the count.
#
#   tests/window/veldrak_record.sh VELDRAK_BINARY
source "$(dirname "$0")/window_test_lib.bash" "$@"

# X keycodes (KEYS.md): the keypad's 4, 6, 8 and 2, Right Alt.
KEY_KP4=83 KEY_KP6=85 KEY_KP8=80 KEY_KP2=88 KEY_RALT=108
start_game --record rec.txt
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$WIN" ]; }
wait_for 5 focused || fail "the window did not get the keyboard focus"
sleep 0.5
key $KEY_SPACE
sleep 1
for k in $KEY_KP4 $KEY_KP8 $KEY_RALT $KEY_KP6 $KEY_KP2 $KEY_RALT $KEY_KP4; do
  key $k
  sleep 0.25
done
# A held arrow repeats on the console's own timer.
xdotool keydown --window "$WIN" $KEY_KP4
sleep 0.6
xdotool keyup --window "$WIN" $KEY_KP4
sleep 0.3
alive || fail "the game ended during the play"
kill -TERM "$PID"
expect_exit 0 10

grep -q ' down kp4' rec.txt || fail "the keypad's presses are not in the recording: $(head rec.txt)"
grep -q ' down ralt' rec.txt || fail "the fire key is not in the recording"
grep -q ' repeat kp4' rec.txt || fail "the held arrow's repeats are not in the recording"
grep -q ' end [0-9a-f]\{16\} closed$' rec.txt || fail "the recording has no end line: $(tail -3 rec.txt)"

expect_verified "$GAME_BIN" rec.txt "the window's"
# The first keypad press a few passes later (a pass is some dozens of
# operations): the ship then moves in another pass than it did.
expect_diverged_when_moved "$GAME_BIN" rec.txt kp4 5000
echo "PASS"
