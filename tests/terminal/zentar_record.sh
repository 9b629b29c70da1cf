#!/bin/bash
# A game played in the terminal and recorded: the terminal's keys take effect
# at operation counts as the window's do, so the recording replays headless
# as verified; the same recording with the title key taken in one operation
# later is reported as diverged; and a run stopped by a signal records its
# end as a closed window's, which verifies too.
#
#   tests/terminal/zentar_record.sh GAME_BINARY
source "$(dirname "$0")/terminal_test_lib.bash" "$@"

printf '500 press space\n1500 type Q\n' >quit.script
headless_text quit.script >end.txt

start 80 25 --record "$WORK/rec.txt"
expect_shows "PRESS ANY KEY" 5
keys Space
expect_shows "SCORE:" 3
keys . .
sleep 0.3
keys ,
sleep 0.4
keys Q
# The request screen: the program has ended, its screen stays until a key.
expect_screen end.txt 5
keys x
expect_restored 0 5

grep -q ' down space' rec.txt || fail "the title key is not in the recording: $(cat rec.txt)"
grep -q ' up period' rec.txt || fail "the ship's keys are not in the recording: $(cat rec.txt)"
grep -q ' end [0-9a-f]\{16\} program$' rec.txt || fail "the recording's end: $(tail -1 rec.txt)"

expect_verified "$BIN" rec.txt "the terminal's"
# The title key one operation later: the whole game then runs one operation
# behind its recording.
expect_diverged_when_moved "$BIN" rec.txt space 1 >/dev/null

# Stopped by a signal during play: the end is a closed window's.
tmux -L "$SOCKET" kill-server
start 80 25 --record "$WORK/stopped.txt"
expect_shows "PRESS ANY KEY" 5
keys Space
expect_shows "SCORE:" 3
keys ,
sleep 0.5
kill -TERM "$(game_pid)"
expect_restored 0 5
grep -q ' end [0-9a-f]\{16\} closed$' stopped.txt || fail "the stopped run's end: $(tail -1 stopped.txt)"
expect_verified "$BIN" stopped.txt "the stopped run's"
echo "PASS"
