#!/bin/bash
# The dodging game in a terminal of 80 x 25, driven in tmux: the title and
# the closing request screen show exactly what the headless run shows, in
# their colours; a game plays to its game-over question, "Y" brings the
# title back, Q the request screen, which stays with the cursor back until a
# key; then the terminal is as it was, and the exit status is 0.
#
#   tests/terminal/zentar_play.sh GAME_BINARY
source "$(dirname "$0")/terminal_test_lib.bash" "$@"

echo "500 dump $WORK/title.json" >title.script
headless_text title.script >title.txt
printf '500 press space\n1500 type Q\n' >quit.script
headless_text quit.script >end.txt
grep -q "PRESS ANY KEY" title.txt || fail "the headless run shows no title"

start 80 25
tmux -L "$SOCKET" pipe-pane -t t -O "cat >$WORK/output.bin"
expect_screen title.txt 5
# The title in red on light grey (tmux gives the colours one escape each).
tmux -L "$SOCKET" capture-pane -p -e -t t | head -1 | grep -q $'^\e\\[31m\e\\[47m\u263a' ||
  fail "the title is not red on light grey: $(tmux -L "$SOCKET" capture-pane -p -e -t t | head -1 | cut -c1-40 | cat -v)"
[ "$(pane '#{cursor_flag}')" = 0 ] || fail "the cursor shows at the title"

# What waiting at the title costs: figures, not limits.
sleep 1
HZ=$(getconf CLK_TCK)
t0=$(awk '{print $14 + $15}' /proc/"$(game_pid)"/stat)
b0=$(stat -c %s output.bin)
sleep 3
t1=$(awk '{print $14 + $15}' /proc/"$(game_pid)"/stat)
b1=$(stat -c %s output.bin)
echo "waiting at the title: $(awk -v d=$((t1 - t0)) -v hz="$HZ" 'BEGIN { printf "%.2f", d * 100 / hz / 3 }') % of one core, $(((b1 - b0) / 3)) bytes a second to the terminal"

keys Space
expect_shows "SCORE:" 3
expect_shows "LIVES:  3" 1
keys , , , .
sleep 1
row 23 | grep -q '<\*#\*>\|<\*# >\|<\*#' || fail "no ship on row 23"

# Left alone, the game runs to its end.
t0=$(awk '{print $14 + $15}' /proc/"$(game_pid)"/stat)
b0=$(stat -c %s output.bin)
s0=$(date +%s.%N)
expect_shows "G A M E    O V E R" 60
t1=$(awk '{print $14 + $15}' /proc/"$(game_pid)"/stat)
b1=$(stat -c %s output.bin)
s1=$(date +%s.%N)
echo "a game left alone: $(awk -v a="$s0" -v b="$s1" 'BEGIN { printf "%.1f", b - a }') s," \
  "$(awk -v d=$((t1 - t0)) -v hz="$HZ" -v a="$s0" -v b="$s1" 'BEGIN { printf "%.2f", d * 100 / hz / (b - a) }') % of one core," \
  "$(awk -v d=$((b1 - b0)) -v a="$s0" -v b="$s1" 'BEGIN { printf "%d", d / (b - a) }') bytes a second to the terminal"
expect_shows "Do you want to play again (Y/N)?" 2
[ "$(pane '#{cursor_flag}')" = 1 ] || fail "no cursor at the replay question"
[ "$(pane '#{cursor_y},#{cursor_x}')" = "13,34" ] || fail "the cursor is at $(pane '#{cursor_y},#{cursor_x}'), not after the question"

keys Y Enter
expect_shows "PRESS ANY KEY" 5
[ "$(pane '#{cursor_flag}')" = 0 ] || fail "the cursor shows at the title again"
keys Space
expect_shows "SCORE:" 3
keys Q
expect_screen end.txt 5
# The request screen stays, with the cursor back where the program left it.
sleep 0.5
alive || fail "the program ended before a key let the request screen go"
[ "$(pane '#{cursor_flag}')" = 1 ] || fail "no cursor on the request screen"
[ "$(pane '#{cursor_y},#{cursor_x}')" = "12,0" ] || fail "the cursor is at $(pane '#{cursor_y},#{cursor_x}'), not row 13, column 1"

keys x
expect_restored 0 5
echo "PASS"
