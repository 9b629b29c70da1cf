#!/bin/bash
# The shooter played with a gamepad in the window, under a virtual X server:
# SDL's virtual game controller, plugged in while the game runs, through the
# pad maps the first run writes into the settings file.
#
# - The d-pad and the left stick move the ship as the keypad's arrows do, and
#   A fires as Right Alt does: the last picture shows the ship, the bars and
#   the shot's trail exactly as a headless run of those keys shows them.
# - A held stick repeats as a held key; the pad pulled out and plugged in
#   again still plays; B and X answer the replay question with "n" and
#   Enter, and B ends the program at GAME OVER. The recording of that run
#   verifies headless.
#
# The pad is played by a build of the shooter made for this test
# (tests/gamepad/), whose path comes in VIRTUAL_PAD_GAME; the real program
# verifies its recording.
#
#   tests/window/veldrak_gamepad.sh VELDRAK_BINARY
REGIONS="$(cd "$(dirname "$0")" && pwd)/png_regions.py"
source "$(dirname "$0")/window_test_lib.bash" "$@"

[ -x "${VIRTUAL_PAD_GAME:-}" ] || fail "VIRTUAL_PAD_GAME names no program"
VELDRAK=$GAME_BIN
SETTINGS="$XDG_CONFIG_HOME/$GAME/settings"

# The keyboard test's moves, made here with the pad.
source "$(dirname "$0")/veldrak_moves.bash"
write_moves_script keys.script
"$VELDRAK" --headless --script keys.script --time-limit 2.5 --screenshot "$WORK/keys.png" \
  >/dev/null 2>&1
[ -s keys.png ] || fail "the headless run of keys.script wrote no screenshot"

# start_pad_game ARGS...: the test's build in a window, its pad's commands
# on file descriptor 3.
export VIRTUAL_PAD_COMMANDS="$WORK/pad.fifo"
start_pad_game() {
  rm -f pad.fifo
  mkfifo pad.fifo
  GAME_BIN=$VIRTUAL_PAD_GAME start_game "$@"
  exec 3>pad.fifo
  focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$WIN" ]; }
  wait_for 5 focused || fail "the window did not get the keyboard focus"
}
# A write to a FIFO nobody reads any more would end the test unseen.
pad() { alive && echo "$*" >&3 || fail "the program was gone before the pad's \"$*\": $(tail -3 "$WORK/out.txt")"; }
# tap BUTTON: a press of a button, held a tenth of a second.
tap() {
  pad button "$1" 1
  sleep 0.1
  pad button "$1" 0
}
# push AXIS VALUE SECONDS: the stick held there, then let go.
push() {
  pad axis "$1" "$2"
  sleep "$3"
  pad axis "$1" 0
}
# The title takes any key: X is Enter. Should a busy machine lose one, the
# next does it, and the others wait in the key buffer.
answer_title() {
  local i
  for i in 1 2 3; do
    tap x
    sleep 0.3
  done
  sleep 1
}

# 1. The d-pad, the stick and A, against the headless keys.
start_pad_game --screenshot "$WORK/pad.png"
grep -qx "map pad.dpleft = kp4" "$SETTINGS" || fail "the first run wrote no pad maps: $(cat "$SETTINGS")"
pad attach
sleep 0.5
answer_title
tap dpleft
sleep 0.2
push lefty 32767 0.1
sleep 0.2
tap a
sleep 0.3
alive || fail "the game ended during the play"
kill -TERM "$PID"
expect_exit 0 10
exec 3>&-
python3 "$REGIONS" same pad.png keys.png "$SHIP" "$BARS" "$TRAIL" ||
  fail "the pad's d-pad, stick and A did not move and fire as the keypad and Right Alt do"

# 2. A held stick, the pad plugged in again, the question, and the recording.
start_pad_game --record rec.txt
pad attach
sleep 0.5
answer_title
push leftx -32768 0.8
tap a
sleep 0.3
pad detach
sleep 0.3
pad attach
sleep 0.5
tap dpright
# Left alone, the game is over some 22 s after the title; the question
# waits for its answer however long it takes.
sleep 30
alive || fail "the game ended before the question was answered"
tap b
sleep 0.3
tap x
sleep 1
alive || fail "the program ended before GAME OVER took its key"
# The press ends the program: its release would find no one to read it.
pad button b 1
expect_exit 0 10
exec 3>&-

grep -q ' down kp4' rec.txt || fail "the stick's presses are not in the recording: $(head rec.txt)"
grep -q ' repeat kp4' rec.txt || fail "the held stick did not repeat"
grep -q ' down ralt' rec.txt || fail "A's fire is not in the recording"
grep -q ' down kp6' rec.txt || fail "the pad plugged in again did not play"
grep -q ' down n' rec.txt || fail "B's n is not in the recording"
grep -q ' down enter' rec.txt || fail "X's Enter is not in the recording"
grep -q ' end [0-9a-f]\{16\} program$' rec.txt ||
  fail "the program did not end by itself: $(tail -3 rec.txt)"
expect_verified "$VELDRAK" rec.txt "the pad's"
echo "PASS"
