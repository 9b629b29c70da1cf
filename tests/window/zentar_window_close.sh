#!/bin/bash
# The window during play: resized, switched to fullscreen and back, keys held
# down; then closed, which ends the program as endProgram does, status 0.
# (SIGTERM arrives as SDL's quit event, the same one a closed window sends.)
#
#   tests/window/zentar_window_close.sh GAME_BINARY
source "$(dirname "$0")/window_test_lib.bash" "$@"

start_game
sleep 0.5
key $KEY_SPACE
sleep 0.5
xdotool windowsize "$WIN" 500 700
sleep 0.3
key $KEY_CTRL+$KEY_ALT+$KEY_F
sleep 0.5
key $KEY_CTRL+$KEY_ALT+$KEY_F
sleep 0.3
xdotool keydown --window "$WIN" 60  # "." held: the ship runs right on the typematic repeat
sleep 1
xdotool keyup --window "$WIN" 60
alive || fail "the program ended during play"
kill -TERM "$PID"
expect_exit 0 5
echo "PASS"
