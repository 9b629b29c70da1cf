#!/bin/bash
# A script played in the window on the real clock: its keys start the play
# and quit, the request screen is the headless one, and it stays until the
# player's own key.
#
#   tests/window/zentar_window_script.sh GAME_BINARY
source "$(dirname "$0")/window_test_lib.bash" "$@"

printf '500 press space\n1500 type Q\n' >quit.script
"$GAME_BIN" --headless --script quit.script --screenshot "$WORK/headless-end.png" >/dev/null 2>&1 ||
  fail "the headless run did not end after Q"

# A bad script is refused before any window opens.
printf '500 press nosuchkey\n' >bad.script
"$GAME_BIN" --script bad.script >bad.txt 2>&1
status=$?
[ $status -eq 2 ] || fail "a bad script gave exit status $status, not 2"
grep -q 'bad.script:1' bad.txt || fail "the message does not name the script's line: $(cat bad.txt)"

start_game --script quit.script --screenshot "$WORK/end.png" --speaker-log "$WORK/speaker.csv"
wait_for 10 test -s end.png || fail "the script did not end the program"
sleep 1
cmp -s end.png headless-end.png || fail "the request screen differs from the headless one"
alive || fail "the window closed although the request screen shows text"
key $KEY_SPACE
expect_exit 0 5
# The speaker's events on the real clock: the tone after the title key
# (3000 Hz, divisor 397) about 0.5 s in, the speaker off again 66 tone ticks
# later, the times in order.
expect_speaker_log_of_title_key speaker.csv

# A capture that cannot be written when its time comes (a link into a folder
# that does not exist) is named with its line; the run goes on, status 2.
ln -s /nonexistent/folder/file lost.json
printf '500 press space\n700 dump lost.json\n1500 type Q\n' >capture.script
start_game --script capture.script --screenshot "$WORK/capture-end.png"
wait_for 10 test -s capture-end.png || fail "the script with a failed capture did not end"
# The window the game shows now (a busy machine may have found one that SDL
# replaced while it opened), focused for the key.
has_window && xdotool windowfocus --sync "$WIN"
key $KEY_SPACE
expect_exit 2 5
grep -q 'capture.script:2: cannot write lost.json' out.txt ||
  fail "the failed capture is not named with its line: $(cat out.txt)"

# A speaker log whose folder is gone by the end is named, status 2.
mkdir gone
start_game --script quit.script --screenshot "$WORK/log-end.png" --speaker-log "$WORK/gone/speaker.csv"
rm -rf gone
wait_for 10 test -s log-end.png || fail "the script with a lost speaker log did not end"
has_window && xdotool windowfocus --sync "$WIN"
key $KEY_SPACE
expect_exit 2 5
grep -qF "$GAME: cannot write $WORK/gone/speaker.csv" out.txt ||
  fail "the log that could not be written is not named: $(cat out.txt)"
echo "PASS"
