#!/bin/bash
# A run-time error in a terminal: the report and its prompt, a key answers
# it, the screen stays until another key, and the terminal is put back. The
# line before the report blinks.
#
#   tests/terminal/error.sh BADROW_BINARY
source "$(dirname "$0")/terminal_test_lib.bash" "$@"

start 80 25
expect_shows "A BAD CURSOR ROW FOLLOWS" 5
expect_shows "Illegal function call in line " 2
shows "of module BADROW   at address " || fail "the report names no module"
expect_shows "Hit any key to return to system" 2
# In the report's colours, yellow on blue.
tmux -L "$SOCKET" capture-pane -p -e -t t | head -1 | grep -q $'^\e\\[93m\e\\[44mA BAD' ||
  fail "the report is not yellow on blue: $(tmux -L "$SOCKET" capture-pane -p -e -t t | head -1 | cat -v)"
# Blinking: the line shows and goes, about twice a second.
seen=""
for ((i = 0; i < 12; i++)); do
  seen+="[$(row 2)]"
  sleep 0.1
done
case "$seen" in *"[BLINKING]"*"[]"* | *"[]"*"[BLINKING]"*) ;; *) fail "the line does not blink: $seen" ;; esac
keys Enter
wait_for 3 cursor_shown || fail "no cursor once the program ended"
sleep 0.3
alive || fail "the program ended before a key let its last screen go"
keys Enter
expect_restored 0 5
echo "PASS"
