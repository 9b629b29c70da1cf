#!/bin/bash
# The terminal's size: one too small is refused with a message and status 1
# and left untouched; shrunk below 80 x 25 during play it shows a message
# until it is big enough again; a bigger one has the game in its middle.
#
#   tests/terminal/zentar_size.sh GAME_BINARY
source "$(dirname "$0")/terminal_test_lib.bash" "$@"

start 79 25
wait_for 5 ended || fail "the program did not end in a terminal too small"
[ "$(cat status)" = 1 ] || fail "exit status $(cat status), not 1"
grep -qx "$NAME: the game needs a terminal of at least 80 x 25 characters; this one is 79 x 25. Make it bigger." game.err ||
  fail "no message about the size: $(cat game.err)"
wait_for 2 test -s after.stty || fail "the shell did not go on"
cmp -s before.stty after.stty || fail "the terminal's settings changed"
[ "$(row 1)" = "BACK AT THE SHELL" ] || fail "something was written to the terminal: $(screen | head -3)"
tmux -L "$SOCKET" kill-server

start 80 25
expect_shows "PRESS ANY KEY" 5
tmux -L "$SOCKET" resize-window -t t -x 60 -y 20
expect_shows "one is 60 x 20. Make it bigger." 3
shows "PRESS ANY KEY" && fail "the title shows in a terminal too small"
tmux -L "$SOCKET" resize-window -t t -x 100 -y 31
expect_shows "PRESS ANY KEY" 3
# 3 rows above the 80 x 25 frame, 3 below, 10 columns on its left.
[ "$(row 3)" = "" ] || fail "row 3 is not blank"
row 4 | grep -q '^          ☺' || fail "row 4 does not start 10 columns in: '$(row 4)'"
[ "$(row 29)" = "" ] || fail "row 29 is not blank"
tmux -L "$SOCKET" resize-window -t t -x 80 -y 25
at_top() { row 1 | grep -q '^☺' && shows "PRESS ANY KEY"; }
wait_for 3 at_top || fail "the title is not back at the top"
kill -TERM "$(game_pid)"
expect_restored 0 5
echo "PASS"
