#!/bin/bash
# The dodging game's first tone, the 3000 Hz tone after the title key, is
# heard whole in a window on a sound server with a real clock, even with the
# key half a second after the start, while the server may still be waking its
# sink: a scripted game in a window under Xvfb, on a PulseAudio null sink of
# its own just started (scripts/with-null-sink --cold), recorded from the
# sink's monitor.
#
#   tests/sound/zentar_first_tone.sh ZENTAR [--together] [KEY_MS]
#
# --together starts the game as soon as the server answers, as a desktop
# session starts its sound server and the game together: the server then
# holds the samples back about two seconds, longer than the game waits for
# it, and the tone plays late, but whole. KEY_MS (500 by default) is when
# the title key comes, from the game's start; 0 types it ahead.
set -u
ZENTAR=$(realpath "$1")
shift
MODE=--cold
if [ "${1:-}" = --together ]; then
  MODE=--together
  shift
fi
KEY_MS=${1:-500}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
printf '%d press space\n%d type Q\n' "$KEY_MS" $((KEY_MS + 2000)) >"$WORK/quit.script"
# The game ends at the closing screen, which stays until a key: once its
# screenshot is written, the run has played all it will.
timeout -k 5 60 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$ROOT/scripts/with-null-sink" $MODE --record "$WORK/recording.wav" bash -c '
    "$1" --script "$2/quit.script" --screenshot "$2/end.png" >"$2/out.txt" 2>&1 &
    game=$!
    for _ in $(seq 200); do [ -s "$2/end.png" ] && break; sleep 0.1; done
    sleep 0.5
    kill "$game"' _ "$ZENTAR" "$WORK" 2>/dev/null
[ -s "$WORK/end.png" ] || { echo "FAIL: the game did not reach its closing screen"; cat "$WORK/out.txt"; exit 1; }
python3 - "$WORK/recording.wav" <<'PY'
import struct, sys, wave
w = wave.open(sys.argv[1])
n = w.getnframes()
x = struct.unpack('<%dh' % n, w.readframes(n))
rate = w.getframerate()
quiet = 1600  # a twentieth of full scale; the tone's level is a fifth
start = next((i for i, v in enumerate(x) if abs(v) > quiet), None)
if start is None:
    sys.exit('FAIL: the recording is silent: the first tone is lost')
# Its length: to the first stretch of 2 ms without sound.
end = start
while end < n and max(map(abs, x[end:end + rate // 500])) > quiet:
    end += rate // 500
length_ms = (end - start) * 1000 / rate
crossings, below = [], False
for k in range(start + rate // 1000, end - rate // 1000):
    if x[k - 1] < -quiet:
        below = True
    if below and x[k - 1] < 0 <= x[k]:
        crossings.append(k - 1 + x[k - 1] / (x[k - 1] - x[k]))
        below = False
pitch = (len(crossings) - 1) * rate / (crossings[-1] - crossings[0]) if len(crossings) > 2 else 0
want = 1193182 / (1193180 // 3000)  # 3005.5 Hz, 66 tone ticks: 113.3 ms
print('first tone: %.2f Hz for about %.0f ms' % (pitch, length_ms))
if abs(pitch / want - 1) > 0.001 or not 110 <= length_ms <= 122:
    sys.exit('FAIL: the first tone should be %.2f Hz for 113 ms' % want)
print('PASS')
PY
