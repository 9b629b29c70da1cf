#!/bin/bash
# Ctrl+C at the dodging game's replay question is the PC's Ctrl+C: the line
# editor's break (after an answer edited with Backspace and Home, with a key
# map of the settings file). "*Break*" and the prompt show, a key answers
# the prompt, the screen stays until another key, and the terminal is put
# back.
#
#   tests/terminal/zentar_break.sh GAME_BINARY
source "$(dirname "$0")/terminal_test_lib.bash" "$@"

# A key map of the player's settings file acts on the terminal's keys too.
mkdir -p "$XDG_CONFIG_HOME/$NAME"
echo "map o = y" >"$XDG_CONFIG_HOME/$NAME/settings"

start 80 25
expect_shows "PRESS ANY KEY" 5
keys Space
expect_shows "SCORE:" 3
expect_shows "Do you want to play again (Y/N)?" 60
# The line editor's keys from the terminal: Backspace, Home, then Ctrl+C;
# the O typed as the Y it is mapped to.
keys Z BSpace X O Home N C-c
expect_shows "NY*Break*" 3
expect_shows "Hit any key to return to system" 2
sleep 0.5
keys Space
wait_for 3 cursor_shown || fail "no cursor once the program ended"
sleep 0.3
alive || fail "the program ended before a key let its last screen go"
shows "*Break*" || fail "the break report went away"
keys Space
expect_restored 0 5
echo "PASS"
