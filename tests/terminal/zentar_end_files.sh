#!/bin/bash
# The files a terminal run writes once the game has ended: --speaker-log
# holds the speaker's events on the real clock; a log or a recording that
# cannot be written by then (its folder gone during the run) is named once
# the terminal is back, status 2.
#
#   tests/terminal/zentar_end_files.sh GAME_BINARY
source "$(dirname "$0")/terminal_test_lib.bash" "$@"

printf '500 press space\n1500 type Q\n' >quit.script
headless_text quit.script >end.txt

start 80 25 --script quit.script --speaker-log "$WORK/speaker.csv"
expect_screen end.txt 5
keys Space
expect_restored 0 5
expect_speaker_log_of_title_key speaker.csv

tmux -L "$SOCKET" kill-server
mkdir gone
start 80 25 --script quit.script --speaker-log "$WORK/gone/speaker.csv"
expect_shows "PRESS ANY KEY" 5
rm -rf gone
expect_screen end.txt 5
keys Space
expect_restored 2 5
grep -qF "$NAME: cannot write $WORK/gone/speaker.csv" game.err ||
  fail "the log that could not be written is not named: $(cat game.err)"

tmux -L "$SOCKET" kill-server
mkdir gone
start 80 25 --script quit.script --record "$WORK/gone/rec.txt"
expect_shows "PRESS ANY KEY" 5
rm -rf gone
expect_screen end.txt 5
keys Space
expect_restored 2 5
grep -qF "$NAME: could not write the whole recording $WORK/gone/rec.txt" game.err ||
  fail "the recording that could not be written is not named: $(cat game.err)"
echo "PASS"
