#!/bin/bash
# The dodging game ended from outside: SIGTERM at the title, SIGHUP and
# SIGINT during play end it as a closed window does (status 0), and the
# terminal is put back; a killed tmux pane (its terminal gone) ends it too.
#
#   tests/terminal/zentar_signals.sh GAME_BINARY
source "$(dirname "$0")/terminal_test_lib.bash" "$@"

for signal in TERM HUP INT; do
  echo "SIG$signal"
  start 80 25
  expect_shows "PRESS ANY KEY" 5
  if [ $signal != TERM ]; then
    keys Space
    expect_shows "SCORE:" 3
  fi
  kill -$signal "$(game_pid)"
  expect_restored 0 5
  tmux -L "$SOCKET" kill-server
done

echo "killed pane"
start 80 25
expect_shows "PRESS ANY KEY" 5
keys Space
expect_shows "SCORE:" 3
PID=$(game_pid)
tmux -L "$SOCKET" kill-pane -t t
wait_for 5 test ! -d /proc/"$PID" || fail "the program is still running after its pane was killed"
echo "PASS"
