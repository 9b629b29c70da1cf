#!/bin/bash
# The Pause key in the window: the game stands still (two screenshots a
# second apart are the same, and the key that ends the pause is taken in at
# the very operation count the Pause key was), the key that ends it is not
# handed to the game, and the recording of it all verifies headless.
#
#   tests/window/zentar_pause.sh GAME_BINARY
source "$(dirname "$0")/window_test_lib.bash" "$@"

KEY_PAUSE=127 KEY_PERIOD=60
start_game --record rec.txt
sleep 0.5
key $KEY_SPACE
sleep 1.5
key $KEY_PAUSE
sleep 0.5
key $KEY_CTRL+$KEY_ALT+$KEY_S
sleep 1
key $KEY_CTRL+$KEY_ALT+$KEY_S
sleep 0.3
key $KEY_PERIOD
sleep 0.5
key shift+q
wait_for 10 grep -q ' end ' rec.txt 2>/dev/null
key $KEY_SPACE
expect_exit 0 10

mapfile -t shots < <(ls zentar-*.png 2>/dev/null)
[ "${#shots[@]}" -eq 2 ] || fail "not two screenshots: ${shots[*]}"
cmp -s "${shots[0]}" "${shots[1]}" || fail "the screen changed during the pause"
paused=$(awk '/ down pause$/ { print $1 }' rec.txt)
resumed=$(awk '/ down period/ { print $1 }' rec.txt)
[ -n "$paused" ] || fail "no Pause in the recording: $(cat rec.txt)"
[ "$paused" = "$resumed" ] || fail "the game ran on during the pause: Pause at $paused, the next key at $resumed"
"$GAME_BIN" --verify rec.txt >verify.txt 2>&1 || fail "the recording did not verify: $(cat verify.txt)"
echo "PASS"
