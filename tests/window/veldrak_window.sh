#!/bin/bash
# The shooter in a window, under a virtual X server, with sound on SDL's dummy
# audio driver, played with keys from xdotool as a player presses them:
#
# - the keypad's arrows move the ship and Right Alt fires (a bar goes, the
#   shot flies up from the ship), while the grey arrows, pressed first, move
#   nothing;
# - with --arrows-as-keypad the grey arrows move the ship as the keypad's do;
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

# X keycodes (KEYS.md): the keypad's 4 and 2, the grey left and down, Right Alt.
KEY_KP4=83 KEY_KP2=88 KEY_LEFT=113 KEY_DOWN=116 KEY_RALT=108
# Six steps left and eight down from (100, 100) put the ship at (82, 124),
# below where the faces come in the few seconds of a run; its shot starts at
# x 86 and clears that column on its way up, with the stars at y 101 and 116.
SHIP="ship=77,118,94,135"
BARS="bars=0,185,319,196"
TRAIL="trail=86,100,86,118"

# The same keys headless, and the playfield with no key but the title's.
cat >keys.script <<'SCRIPT'
500 press space
1000 press kp4
1100 press kp4
1200 press kp4
1300 press kp4
1400 press kp4
1450 press kp4
1500 press kp2
1550 press kp2
1600 press kp2
1650 press kp2
1700 press kp2
1750 press kp2
1800 press kp2
1850 press kp2
2000 press ralt
SCRIPT
echo "500 press space" >untouched.script
for run in keys untouched; do
  "$GAME_BIN" --headless --script $run.script --time-limit 2.5 --screenshot "$WORK/$run.png" \
    >/dev/null 2>&1
  [ -s $run.png ] || fail "the headless run of $run.script wrote no screenshot"
done
# The regions compared show the keys at all.
python3 "$REGIONS" differ keys.png untouched.png "$SHIP" "$BARS" "$TRAIL" >/dev/null ||
  fail "the headless keys do not show in the regions compared"

# play NAME ARGS... -- KEYS...: a game in the window: the title key, then each
# group of keys (X keycodes, one group a word, keys in a group joined by
# commas), then the window closes; its last picture is NAME.png.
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
  sleep 1
  key $KEY_SPACE
  sleep 0.5
  local group
  for group in "$@"; do
    # shellcheck disable=SC2046
    xdotool key --window "$WIN" --delay 40 $(tr , ' ' <<<"$group")
    sleep 0.2
  done
  sleep 0.3
  alive || fail "$name: the game ended during the play"
  kill -TERM "$PID"
  expect_exit 0 10
  [ -s "$name.png" ] || fail "$name: the window wrote no screenshot as it closed"
  if grep -q 'no audio' out.txt; then fail "$name: no sound on SDL's dummy driver"; fi
}

LEFT6=$KEY_LEFT,$KEY_LEFT,$KEY_LEFT,$KEY_LEFT,$KEY_LEFT,$KEY_LEFT
DOWN8=$KEY_DOWN,$KEY_DOWN,$KEY_DOWN,$KEY_DOWN,$KEY_DOWN,$KEY_DOWN,$KEY_DOWN,$KEY_DOWN
KP4X6=$KEY_KP4,$KEY_KP4,$KEY_KP4,$KEY_KP4,$KEY_KP4,$KEY_KP4
KP2X8=$KEY_KP2,$KEY_KP2,$KEY_KP2,$KEY_KP2,$KEY_KP2,$KEY_KP2,$KEY_KP2,$KEY_KP2

play keypad -- "$LEFT6" "$DOWN8" "$KP4X6" "$KP2X8" $KEY_RALT
python3 "$REGIONS" same keypad.png keys.png "$SHIP" "$BARS" "$TRAIL" ||
  fail "keypad arrows and Right Alt: the window's picture is not the headless one"

play grey-arrows --arrows-as-keypad -- "$LEFT6" "$DOWN8" $KEY_RALT
python3 "$REGIONS" same grey-arrows.png keys.png "$SHIP" "$BARS" "$TRAIL" ||
  fail "--arrows-as-keypad: the grey arrows did not move the ship as the keypad's do"

# Last, since it changes the X server's keymap for the rest of the session.
setxkbmap de || fail "setxkbmap could not load the German layout"
play altgr -- $KEY_RALT
python3 "$REGIONS" same altgr.png keys.png "$BARS" ||
  fail "Right Alt as the German layout's AltGr did not fire"
echo "PASS"
