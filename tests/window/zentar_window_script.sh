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

start_game --script quit.script --screenshot "$WORK/end.png"
wait_for 10 test -s end.png || fail "the script did not end the program"
sleep 1
cmp -s end.png headless-end.png || fail "the request screen differs from the headless one"
alive || fail "the window closed although the request screen shows text"
key $KEY_SPACE
expect_exit 0 5
echo "PASS"
