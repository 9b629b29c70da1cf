#!/bin/bash
# --pause-on-focus-loss: the game pauses when its window loses the focus and
# stays paused when it gets it back, until a key; the key that resumes it is
# taken in at the count the pause began at.
#
#   tests/window/zentar_pause_focus.sh GAME_BINARY
source "$(dirname "$0")/window_test_lib.bash" "$@"

KEY_PERIOD=60
start_game --pause-on-focus-loss --record rec.txt
sleep 0.5
key $KEY_SPACE
sleep 1
ROOT=$(xwininfo -root | awk '/Window id:/ { print $4 }')
xdotool windowfocus --sync "$ROOT"
sleep 0.5
xdotool windowfocus --sync "$WIN"
sleep 0.5
key $KEY_PERIOD
sleep 0.5
key shift+q
wait_for 10 grep -q ' end ' rec.txt 2>/dev/null
key $KEY_SPACE
expect_exit 0 10

paused=$(awk '/ down pause$/ { print $1 }' rec.txt)
resumed=$(awk '/ down period/ { print $1 }' rec.txt)
[ -n "$paused" ] || fail "losing the focus did not pause: $(cat rec.txt)"
[ "$paused" = "$resumed" ] || fail "the game ran on while paused: Pause at $paused, the next key at $resumed"
"$GAME_BIN" --verify rec.txt >verify.txt 2>&1 || fail "the recording did not verify: $(cat verify.txt)"

# Without the flag, losing the focus pauses nothing.
start_game --record plain.txt
sleep 0.5
key $KEY_SPACE
xdotool windowfocus --sync "$ROOT"
sleep 0.3
xdotool windowfocus --sync "$WIN"
key shift+q
wait_for 10 grep -q ' end ' plain.txt 2>/dev/null
key $KEY_SPACE
expect_exit 0 10
grep -q ' pause$' plain.txt && fail "the focus paused the game without the flag"
echo "PASS"
