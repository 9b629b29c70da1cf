#!/bin/bash
# A whole dodging game in the window, with sound on SDL's dummy audio driver,
# played by a script on the real clock: the title key, a first game left alone
# to the game-over question, "Y" to play again, a few moves, "Q" to the
# request screen, and a key to close the window. Prints the CPU the program
# used, as a share of one core.
#
#   tests/window/zentar_play.sh GAME_BINARY
WINDOW_TEST_SECONDS=240
source "$(dirname "$0")/window_test_lib.bash" "$@"

# Left alone, the first game reaches its question about 21 s after the title
# key (the headless run of the same keys shows it at 21.2 s); the answer comes
# well after that, so that the play cannot read it.
cat >play.script <<'SCRIPT'
1000 press space
24000 dump question.json
25000 type Y\n
26000 dump title-again.json
26500 press space
27000 type ..
27500 type ,,,
28500 type Q
29500 dump request.json
SCRIPT

/usr/bin/time -f "%e %U %S" -o times.txt "$GAME_BIN" --script play.script >output.txt 2>&1 &
TIMER=$!
wait_for 10 pgrep -P "$TIMER" >/dev/null || fail "the program did not start"
PID=$(pgrep -P "$TIMER")
wait_for 10 xdotool search --pid "$PID" >/dev/null || fail "no window"
WIN=$(xdotool search --pid "$PID" | head -1)
# The request screen stays until a key; a key typed at the window closes it.
wait_for 60 test -s request.json || fail "the script's request.json was not written"
sleep 0.5
# CPU seconds of each kind of thread so far: the main thread presents the
# window, llvmpipe threads are Mesa's software renderer under Xvfb, and the
# other threads are the game, the tone clock and the audio callback.
TICKS=$(getconf CLK_TCK)
for task in /proc/"$PID"/task/*; do
  tid=${task##*/}
  name=$(cat "$task/comm")
  # Fields 14 and 15 (utime, stime) counted after the ")" that ends the name.
  rest=$(sed 's/^.*) //' "$task/stat")
  read -r -a fields <<<"$rest"
  ticks=$((fields[11] + fields[12]))
  if [ "$tid" = "$PID" ]; then kind=main; elif [[ $name == llvmpipe* ]]; then kind=renderer; else kind=game+sound; fi
  echo "$kind $ticks"
done | awk -v hz="$TICKS" '{ s[$1] += $2 } END {
  printf "CPU by thread: main (events, presenting) %.2f s, software renderer %.2f s, game + tone clock + audio %.2f s\n",
         s["main"] / hz, s["renderer"] / hz, s["game+sound"] / hz }'
xdotool key --window "$WIN" 65
wait_for 10 bash -c "! kill -0 $PID 2>/dev/null" || fail "the window did not close after a key"
wait "$TIMER"
STATUS=$?
cat output.txt
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"

for dump in question title-again request; do
  [ -s "$dump.json" ] || fail "the script's $dump.json was not written"
done
grep -q 'G A M E    O V E R' question.json || fail "no game-over question at 24 s"
grep -q 'Do you want to play again (Y/N)? ' question.json || fail "no replay prompt"
grep -q 'B L I M P O' title-again.json || fail "Y did not show the title again"
grep -q 'THANKYOU!' request.json || fail "Q did not show the request screen"

read -r ELAPSED USER SYSTEM <times.txt
awk -v e="$ELAPSED" -v u="$USER" -v s="$SYSTEM" 'BEGIN {
  printf "zentar played %.1f s in the window: %.2f s user + %.2f s system = %.1f%% of one core\n",
         e, u, s, 100 * (u + s) / e }'
echo "PASS"
