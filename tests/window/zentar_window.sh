#!/bin/bash
# The dodging game in a window, under a virtual X server: the window opens,
# its title screen matches the headless screenshot, waiting at the title
# costs almost nothing, a key starts the play, Q ends the program, the
# request screen stays until a key, and the exit status is 0.
#
#   tests/window/zentar_window.sh GAME_BINARY
source "$(dirname "$0")/window_test_lib.bash" "$@"

# The most that waiting at the title may cost, in per cent of one core.
CPU_LIMIT_PERCENT=2
CPU_SECONDS=3

screenshot_written() { SHOT=$(ls "$GAME"-*.png 2>/dev/null | head -1) && [ -n "$SHOT" ]; }

# The title and the request screen as the headless host shows them.
echo "500 screenshot $WORK/headless-title.png" >title.script
"$GAME_BIN" --headless --script title.script >/dev/null 2>&1
[ -s headless-title.png ] || fail "the headless run wrote no title screenshot"
printf '500 press space\n1500 type Q\n' >quit.script
"$GAME_BIN" --headless --script quit.script --screenshot "$WORK/headless-end.png" >/dev/null 2>&1 ||
  fail "the headless run did not end after Q"

start_game --screenshot "$WORK/end.png"
echo "window $WIN: $(xdotool getwindowgeometry "$WIN" | grep Geometry)"
sleep 1

# Waiting at the title: the least of a few samples, since a busy machine
# only ever adds to what the process spends.
HZ=$(getconf CLK_TCK)
PERCENT=""
for sample in 1 2 3; do
  t0=$(awk '{print $14 + $15}' /proc/$PID/stat)
  sleep $CPU_SECONDS
  t1=$(awk '{print $14 + $15}' /proc/$PID/stat)
  p=$(awk -v d=$((t1 - t0)) -v hz="$HZ" -v s=$CPU_SECONDS 'BEGIN { printf "%.2f", d * 100 / hz / s }')
  echo "CPU while the title waits, sample $sample: $p % of one core"
  PERCENT=$(awk -v p="$p" -v m="${PERCENT:-1000}" 'BEGIN { print (p < m) ? p : m }')
done
echo "CPU while the title waits: $PERCENT % of one core"
awk -v p="$PERCENT" -v l=$CPU_LIMIT_PERCENT 'BEGIN { exit !(p <= l) }' ||
  fail "waiting at the title costs $PERCENT % of a core (limit $CPU_LIMIT_PERCENT %)"

# The window's screenshot hotkey shows the same title.
key $KEY_CTRL+$KEY_ALT+$KEY_S
wait_for 5 screenshot_written || fail "Ctrl+Alt+S wrote no screenshot"
sleep 0.5
cmp -s "$SHOT" headless-title.png || fail "the window's title differs from the headless one"
alive || fail "the hotkey ended the program"

# A key starts the play, Q (the capital) goes to the request screen and
# ends the program.
key $KEY_SPACE
sleep 1
alive || fail "the program ended when the play started"
key $KEY_SHIFT+$KEY_Q
wait_for 10 test -s end.png || fail "the program did not end after Q"
sleep 1
cmp -s end.png headless-end.png || fail "the window's request screen differs from the headless one"
alive || fail "the window closed although the request screen shows text"
has_window || fail "the window is gone while the request screen should stay"

# Any key lets the window go.
key $KEY_SPACE
expect_exit 0 5
echo "PASS"
