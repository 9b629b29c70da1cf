#!/bin/bash
# A script's capture in the terminal that cannot be written when its time
# comes (a link into a folder that does not exist) is named with its line
# once the terminal is back; the run goes on to its end, status 2.
#
#   tests/terminal/zentar_capture.sh GAME_BINARY
source "$(dirname "$0")/terminal_test_lib.bash" "$@"

printf '500 press space\n1500 type Q\n' >quit.script
headless_text quit.script >end.txt
ln -s /nonexistent/folder/file lost.json
printf '500 press space\n700 dump lost.json\n1500 type Q\n' >capture.script

start 80 25 --script capture.script
expect_screen end.txt 5
alive || fail "the program ended at the failed capture"
keys Space
expect_restored 2 5
grep -qF "$NAME: capture.script:2: cannot write lost.json" game.err ||
  fail "the failed capture is not named with its line: $(cat game.err)"
echo "PASS"
