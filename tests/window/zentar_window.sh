#!/bin/bash
# The dodging game in a window, under a virtual X server: the window opens,
# its title screen matches the headless screenshot, waiting at the title
# costs almost nothing, a key starts the play, Q ends the program, the
# request screen stays until a key, and the exit status is 0.
#
#   tests/window/zentar_window.sh ZENTAR_BINARY
set -u
ZENTAR=$(realpath "$1")

# Re-run under Xvfb unless already there.
if [ -z "${ZENTAR_WINDOW_TEST_XVFB:-}" ]; then
  export ZENTAR_WINDOW_TEST_XVFB=1
  exec timeout -k 5 150 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$ZENTAR"
fi

export SDL_AUDIODRIVER=dummy
# The most that waiting at the title may cost, in per cent of one core.
CPU_LIMIT_PERCENT=2
CPU_SECONDS=4

WORK=$(mktemp -d)
PID=""
cleanup() {
  [ -n "$PID" ] && kill -9 "$PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
cd "$WORK" || exit 1

fail() {
  echo "FAIL: $*"
  exit 1
}

# wait_for SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds.
wait_for() {
  local tries=$(($1 * 10))
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

alive() { kill -0 "$PID" 2>/dev/null; }
ended() { ! alive; }
has_window() { WIN=$(xdotool search --pid "$PID" 2>/dev/null | head -1) && [ -n "$WIN" ]; }
screenshot_written() { SHOT=$(ls zentar-*.png 2>/dev/null | head -1) && [ -n "$SHOT" ]; }
# X keycodes of the PC keys (see KEYS.md).
key() { xdotool key --window "$WIN" "$@"; }
KEY_SPACE=65 KEY_Q=24 KEY_SHIFT=50 KEY_CTRL=37 KEY_ALT=64 KEY_S=39

# The title and the request screen as the headless host shows them.
echo "500 screenshot $WORK/headless-title.png" >title.script
"$ZENTAR" --headless --script title.script >/dev/null 2>&1
[ -s headless-title.png ] || fail "the headless run wrote no title screenshot"
printf '500 press space\n1500 type Q\n' >quit.script
"$ZENTAR" --headless --script quit.script --screenshot "$WORK/headless-end.png" >/dev/null 2>&1 ||
  fail "the headless run did not end after Q"

"$ZENTAR" --screenshot "$WORK/end.png" >"$WORK/out.txt" 2>&1 &
PID=$!
wait_for 10 has_window || fail "no window appeared"
echo "window $WIN: $(xdotool getwindowgeometry "$WIN" | grep Geometry)"
xdotool windowfocus --sync "$WIN"
sleep 1

# Waiting at the title.
HZ=$(getconf CLK_TCK)
t0=$(awk '{print $14 + $15}' /proc/$PID/stat)
sleep $CPU_SECONDS
t1=$(awk '{print $14 + $15}' /proc/$PID/stat)
PERCENT=$(awk -v d=$((t1 - t0)) -v hz="$HZ" -v s=$CPU_SECONDS 'BEGIN { printf "%.2f", d * 100 / hz / s }')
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
cmp -s end.png headless-end.png || fail "the window's request screen differs from the headless one"
sleep 1
alive || fail "the window closed although the request screen shows text"
has_window || fail "the window is gone while the request screen should stay"

# Any key lets the window go.
key $KEY_SPACE
wait_for 5 ended || fail "the window stayed after a key"
wait "$PID"
STATUS=$?
PID=""
[ $STATUS -eq 0 ] || fail "exit status $STATUS"
echo "PASS"
