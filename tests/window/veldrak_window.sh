#!/bin/bash
# The shooter in a window, under a virtual X server, with sound on SDL's dummy
# audio driver, played with keys from xdotool as a player presses them:
#
# - the keypad's arrows move the ship and Right Alt fires (a bar goes, the
#   shot flies up from the ship), while the grey arrows, pressed first, move
#   nothing;
# - with --arrows-as-keypad, or the same maps in the settings file, the grey
#   arrows move the ship as the keypad's do; with --map z=ralt Z fires;
# - on a German keyboard layout, where the desktop makes Right Alt its AltGr,
#   Right Alt still fires.
#
# Each run's last picture (--screenshot, written as the window closes) must
# show the ship, the bars and the shot's trail exactly as a headless run of
# the same keys shows them. The faces move on the real clock, so only the
# regions they cannot reach within a few seconds are compared.
#
#   tests/window/veldrak_window.sh VELDRAK_BINARY
REGIONS="$(cd "$(dirname "$0")" && pwd)/png_regions.py"
source "$(dirname "$0")/window_test_lib.bash" "$@"

# X keycodes (KEYS.md): the keypad's 4 and 2, the grey left and down, Right Alt, Z.
KEY_KP4=83 KEY_KP2=88 KEY_LEFT=113 KEY_DOWN=116 KEY_RALT=108 KEY_Z=52
# One press of each key: presses of one key that reach the console between
# two of the game's dispatch points make one move, and a loaded machine can
# hand the window several events at once.
source "$(dirname "$0")/veldrak_moves.bash"

# The same keys headless, and the playfield with no key but the title's.
write_moves_script keys.script
echo "500 press space" >untouched.script
for run in keys untouched; do
  "$GAME_BIN" --headless --script $run.script --time-limit 2.5 --screenshot "$WORK/$run.png" \
    >/dev/null 2>&1
  [ -s $run.png ] || fail "the headless run of $run.script wrote no screenshot"
done
# The regions compared show the keys at all.
python3 "$REGIONS" differ keys.png untouched.png "$SHIP" "$BARS" "$TRAIL" >/dev/null ||
  fail "the headless keys do not show in the regions compared"

# play NAME ARGS... -- KEYS...: a game in the window: the title key, then
# each key (an X keycode) pressed in turn, then the window closes; its last
# picture is NAME.png.
play() {
  local name=$1
  shift
  local args=()
  while [ "$1" != "--" ]; do
    args+=("$1")
    shift
  done
  shift
  start_game --screenshot "$WORK/$name.png" "${args[@]}"
  focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$WIN" ]; }
  wait_for 5 focused || fail "$name: the window did not get the keyboard focus"
  sleep 1
  # The title takes any key; should a busy machine lose one, the next does
  # it, and the others wait in the key buffer, where the play never looks.
  key $KEY_SPACE
  sleep 0.3
  key $KEY_SPACE
  sleep 0.3
  key $KEY_SPACE
  sleep 1
  local k
  for k in "$@"; do
    key "$k"
    sleep 0.2
  done
  sleep 0.3
  alive || fail "$name: the game ended during the play"
  kill -TERM "$PID"
  expect_exit 0 10
  [ -s "$name.png" ] || fail "$name: the window wrote no screenshot as it closed"
  if grep -q 'no audio' out.txt; then fail "$name: no sound on SDL's dummy driver"; fi
}

play keypad -- $KEY_LEFT $KEY_DOWN $KEY_KP4 $KEY_KP2 $KEY_RALT
python3 "$REGIONS" same keypad.png keys.png "$SHIP" "$BARS" "$TRAIL" ||
  fail "keypad arrows and Right Alt: the window's picture is not the headless one"

play grey-arrows --arrows-as-keypad -- $KEY_LEFT $KEY_DOWN $KEY_RALT
python3 "$REGIONS" same grey-arrows.png keys.png "$SHIP" "$BARS" "$TRAIL" ||
  fail "--arrows-as-keypad: the grey arrows did not move the ship as the keypad's do"

# The same four maps from the settings file, and a --map of Z to Right Alt
# (Space stays the title's key).
printf 'map up = kp8\nmap left = kp4\nmap right = kp6\nmap down = kp2\n' \
  >"$XDG_CONFIG_HOME/$GAME/settings"
play settings-maps -- $KEY_LEFT $KEY_DOWN $KEY_RALT
python3 "$REGIONS" same settings-maps.png keys.png "$SHIP" "$BARS" "$TRAIL" ||
  fail "the settings file's maps: the grey arrows did not move the ship as the keypad's do"
rm "$XDG_CONFIG_HOME/$GAME/settings"
play z-fires --map z=ralt -- $KEY_KP4 $KEY_KP2 $KEY_Z
python3 "$REGIONS" same z-fires.png keys.png "$SHIP" "$BARS" "$TRAIL" ||
  fail "--map z=ralt: Z did not fire as Right Alt does"

# Last, since it changes the X server's keymap for the rest of the session.
setxkbmap de || fail "setxkbmap could not load the German layout"
play altgr -- $KEY_RALT
python3 "$REGIONS" same altgr.png keys.png "$BARS" ||
  fail "Right Alt as the German layout's AltGr did not fire"
echo "PASS"
