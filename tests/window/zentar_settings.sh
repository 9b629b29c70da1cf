#!/bin/bash
# The settings file in the window, under a virtual X server: the first run
# writes it with its defaults; the player's file is read and never written
# again, and its bad line is named while the game starts anyway; its mute =
# yes starts the sound off, and Ctrl+Alt+M turns it on and off and says so.
# (Whether the window opens fullscreen cannot be seen here: without a window
# manager, SDL's fullscreen leaves an X window as it is, Ctrl+Alt+F's too.)
#
#   tests/window/zentar_settings.sh GAME_BINARY
source "$(dirname "$0")/window_test_lib.bash" "$@"

SETTINGS="$XDG_CONFIG_HOME/$GAME/settings"
said() { grep -q "$1" out.txt; }

# First run: the folder and the file with the defaults, and one line that says so.
start_game
grep -qx "volume = 100" "$SETTINGS" || fail "the first run wrote no settings file with the defaults"
grep -qx "mute = no" "$SETTINGS" || fail "the settings file lacks mute = no"
grep -qx "fullscreen = no" "$SETTINGS" || fail "the settings file lacks fullscreen = no"
said "wrote the default settings to $SETTINGS" || fail "the first run did not say where it wrote the settings"
kill -TERM "$PID"
expect_exit 0 10

# The player's file, with a bad line: named with its line, and the rest holds.
cat >"$SETTINGS" <<'SETTINGS'
# mine
fullscreen = yes
volume = very loud
mute = yes
SETTINGS
start_game --volume 50
said "$SETTINGS:3: volume wants a whole number 0-100, not 'very loud'; the line is left out" ||
  fail "the bad line was not named with its file and line"
said "wrote the default" && fail "a file that exists was written again"
grep -q "^# mine" "$SETTINGS" || fail "the player's file was overwritten"

# The mute hotkey: the file's mute = yes started it silent.
key $KEY_CTRL+$KEY_ALT+$KEY_M
wait_for 5 said "$GAME: sound on" || fail "Ctrl+Alt+M did not turn the sound on"
key $KEY_CTRL+$KEY_ALT+$KEY_M
wait_for 5 said "$GAME: sound off" || fail "Ctrl+Alt+M did not turn the sound off again"
alive || fail "the hotkey ended the program"

# The game still plays: a key starts it, Q ends it at the request screen.
key $KEY_SPACE
sleep 1
alive || fail "the program ended when the play started"
key $KEY_SHIFT+$KEY_Q
sleep 1
key $KEY_SPACE
expect_exit 0 10
echo "PASS"
