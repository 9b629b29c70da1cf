#!/usr/bin/env bash
# Measures the shooter as a player runs it, and prints the figures: a real
# window on a 1600 x 1200 virtual X screen (Xvfb) at the size it opens at,
# sound on SDL's disk driver, keys from xdotool.
#
#   scripts/measure-veldrak.sh [--seconds N] [--renderer NAME] [--events FILE]
#                              [VELDRAK_BINARY]
#
# --help           this text
# --seconds N      length of the measured play (default 60)
# --renderer NAME  how the window draws: window (default: the window's own
#                  choice, its CPU scaling into the framebuffer under Xvfb), or
#                  SDL's render driver opengl (Mesa's llvmpipe under Xvfb) or
#                  software
# --events FILE    also keep the recorded events (perf script) in FILE
#
# The player starts a game, moves the ship to (130, 160), low in the field,
# and fires every 1.5 s, a step left and back right between two shots (the
# key-to-screen figure, with uprobes on the window's key intake and on the
# keypad handlers): a shot kills every face that has come into its
# column, so the ship rarely dies and the game goes on for the whole
# measurement. Every pass is counted with a uprobe on the pace's beginPass
# (its return: the moment a pass begins), every tone the game asks for with
# one on the console's tone, every frame with one on SDL_RenderPresent (and,
# drawn by the window itself, on SDL_UpdateWindowSurfaceRects);
# scripts/pass_figures.py reads the recording. CPU comes from /proc/PID/stat
# over the same seconds (the uprobes add a few microseconds a pass).
# Needs root (or perf_event_paranoid -1) for the probes.
set -euo pipefail
trap 'echo "measure-veldrak: failed at line $LINENO: $BASH_COMMAND" >&2' ERR

SECONDS_MEASURED=60
RENDERER=window
EVENTS=""
BIN=""
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds)
      SECONDS_MEASURED=${2:?--seconds needs a number}
      shift 2
      ;;
    --renderer)
      RENDERER=${2:?--renderer needs a name}
      shift 2
      ;;
    --events)
      EVENTS=$(realpath "${2:?--events needs a file}")
      shift 2
      ;;
    -h | --help)
      sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
      exit 0
      ;;
    -*)
      echo "measure-veldrak: unknown option '$1' (try --help)" >&2
      exit 2
      ;;
    *)
      BIN=$1
      shift
      ;;
  esac
done
HERE=$(cd "$(dirname "$0")" && pwd)
BIN=$(realpath "${BIN:-$HERE/../build/veldrak}")
[ -x "$BIN" ] || {
  echo "measure-veldrak: no program $BIN (build it first)" >&2
  exit 2
}
[[ $SECONDS_MEASURED =~ ^[0-9]+$ ]] && [ "$SECONDS_MEASURED" -ge 5 ] || {
  echo "measure-veldrak: --seconds wants a whole number of at least 5, not '$SECONDS_MEASURED'" >&2
  exit 2
}
for tool in perf xdotool xvfb-run python3; do
  command -v $tool >/dev/null || {
    echo "measure-veldrak: $tool is missing" >&2
    exit 2
  }
done

SCREEN="1600x1200x24"
if [ -z "${MEASURE_VELDRAK_XVFB:-}" ]; then
  export MEASURE_VELDRAK_XVFB=1
  exec xvfb-run -a -s "-screen 0 $SCREEN" bash "$0" --seconds "$SECONDS_MEASURED" \
    --renderer "$RENDERER" ${EVENTS:+--events "$EVENTS"} "$BIN"
fi

# The game's constants, read from its source.
PACE_H="$HERE/../veldrak/pace.h"
CONSTANT=$(sed -n 's/.*passesPerSecond = \([0-9]*\);.*/\1/p' "$PACE_H")
PERIOD_CLOCKS=$((1193182 / CONSTANT))

WORK=$(mktemp -d)
GROUP="measure_veldrak_$$"
PID=""
cleanup() {
  [ -n "$PID" ] && kill -9 "$PID" 2>/dev/null
  perf probe -q -d "$GROUP:*" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
# The game reads and writes a settings file of its own here, never the
# player's, and a screenshot would land here too.
export XDG_CONFIG_HOME="$WORK/config" XDG_PICTURES_DIR="$WORK"

SDL_LIB=$(ldd "$BIN" | awk '/libSDL2-2.0/ { print $3 }')
# By their mangled names: a C++ name's "::" would read as a probe's group.
symbol() { nm "$BIN" | awk -v p="$1" '$2 == "T" && index($3, p) == 1 && !found++ { print $3 }'; }
PASS_SYMBOL=$(symbol _ZN7veldrak8PassPace9beginPass)
TONE_SYMBOL=$(symbol _ZN3con7Console4tone)
KEY_SYMBOL=$(symbol _ZN7sdlhost8KeyInput7keyDown)
LEFT_SYMBOL=$(symbol _ZN7veldrak9onLeftKey)
RIGHT_SYMBOL=$(symbol _ZN7veldrak10onRightKey)
[ -n "$PASS_SYMBOL" ] && [ -n "$TONE_SYMBOL" ] || {
  echo "measure-veldrak: $BIN has no symbol for the pace's beginPass or the console's tone" >&2
  exit 2
}
perf probe -q --no-demangle -x "$BIN" --add "$GROUP:pass=$PASS_SYMBOL%return"
perf probe -q --no-demangle -x "$BIN" --add "$GROUP:work=$PASS_SYMBOL"
perf probe -q --no-demangle -x "$BIN" --add "$GROUP:tone=$TONE_SYMBOL"
KEYS=()
if [ -n "$KEY_SYMBOL" ] && [ -n "$LEFT_SYMBOL" ] && [ -n "$RIGHT_SYMBOL" ]; then
  perf probe -q --no-demangle -x "$BIN" --add "$GROUP:key=$KEY_SYMBOL"
  perf probe -q --no-demangle -x "$BIN" --add "$GROUP:moveleft=$LEFT_SYMBOL"
  perf probe -q --no-demangle -x "$BIN" --add "$GROUP:moveright=$RIGHT_SYMBOL"
  KEYS=(-e "$GROUP:key" -e "$GROUP:moveleft" -e "$GROUP:moveright")
fi
perf probe -q -x "$SDL_LIB" --add "$GROUP:present=SDL_RenderPresent"
PRESENTS=(-e "$GROUP:present")
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/sound.raw"
if [ "$RENDERER" = window ]; then
  # SDL's software renderer sends its frames this way too: probed only here.
  perf probe -q -x "$SDL_LIB" --add "$GROUP:presentsurface=SDL_UpdateWindowSurfaceRects"
  PRESENTS+=(-e "$GROUP:presentsurface")
  unset SDL_RENDER_DRIVER
else
  export SDL_RENDER_DRIVER="$RENDERER"
fi
"$BIN" >"$WORK/out.txt" 2>&1 &
PID=$!
WIN=""
for _ in $(seq 100); do
  WIN=$(xdotool search --pid "$PID" 2>/dev/null | head -1) && [ -n "$WIN" ] && break
  sleep 0.1
done
[ -n "$WIN" ] || {
  echo "measure-veldrak: no window appeared" >&2
  exit 1
}
xdotool windowfocus --sync "$WIN"
GEOMETRY=$(xdotool getwindowgeometry "$WIN" | awk '/Geometry/ { print $2 }')

# X keycodes (KEYS.md): space, the keypad's 6 and 2, Right Alt.
key() { xdotool key --window "$WIN" --delay 30 "$@"; }
sleep 1
key 65
sleep 0.5
key $(printf '85 %.0s' $(seq 10)) $(printf '88 %.0s' $(seq 20))
sleep 0.5

cpu_ticks() { sed 's/^.*) //' "/proc/$PID/stat" | awk '{ print $12 + $13 }'; }
# CPU ticks of each kind of thread: main (events, presenting), Mesa's
# llvmpipe threads (the software OpenGL), the rest (game, tone clock, audio).
thread_ticks() {
  local task tid name rest fields kind
  for task in /proc/"$PID"/task/*; do
    tid=${task##*/}
    name=$(cat "$task/comm")
    rest=$(sed 's/^.*) //' "$task/stat")
    read -r -a fields <<<"$rest"
    if [ "$tid" = "$PID" ]; then kind=main; elif [[ $name == llvmpipe* ]]; then kind=renderer; else kind=other; fi
    echo "$kind $((fields[11] + fields[12]))"
  done | awk '{ s[$1] += $2 } END { printf "%d %d %d\n", s["main"], s["renderer"], s["other"] }'
}

(
  end=$((SECONDS + SECONDS_MEASURED))
  # Fire every 1.5 s, and between the shots a step left and a step back
  # right, for the key-to-screen figure.
  while [ $SECONDS -lt $end ]; do
    xdotool key --window "$WIN" 108
    sleep 0.5
    xdotool key --window "$WIN" 83
    sleep 0.5
    xdotool key --window "$WIN" 85
    sleep 0.5
  done
) &
PLAYER=$!
T0=$(date +%s.%N)
C0=$(cpu_ticks)
read -r M0 R0 O0 < <(thread_ticks)
perf record -q -k CLOCK_MONOTONIC -e "$GROUP:pass__return" -e "$GROUP:work" -e "$GROUP:tone" "${PRESENTS[@]}" "${KEYS[@]}" \
  -p "$PID" -o "$WORK/perf.data" -- sleep "$SECONDS_MEASURED" 2>"$WORK/perf.txt"
C1=$(cpu_ticks)
read -r M1 R1 O1 < <(thread_ticks)
T1=$(date +%s.%N)
wait "$PLAYER" || true
kill -TERM "$PID"
wait "$PID" || true
PID=""

HZ=$(getconf CLK_TCK)
echo "veldrak in the window: $SECONDS_MEASURED s of play, window ${GEOMETRY} on a ${SCREEN%x*} Xvfb" \
  "screen, drawn by $RENDERER, sound on SDL's disk driver" \
  "($(($(stat -c %s "$WORK/sound.raw") / 1024)) KiB written), $(nproc) cores, load average" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
awk -v c=$((C1 - C0)) -v hz="$HZ" -v t0="$T0" -v t1="$T1" \
  -v m=$((M1 - M0)) -v r=$((R1 - R0)) -v o=$((O1 - O0)) 'BEGIN {
  s = t1 - t0
  printf "CPU of the whole program: %.1f %% of one core (main thread %.1f %%, llvmpipe %.1f %%, game + tone clock + audio %.1f %%)\n",
    100 * c / hz / s, 100 * m / hz / s, 100 * r / hz / s, 100 * o / hz / s }'
perf script -i "$WORK/perf.data" -F time,event 2>/dev/null >"$WORK/events.txt"
if [ -n "$EVENTS" ]; then cp "$WORK/events.txt" "$EVENTS"; fi
python3 "$HERE/pass_figures.py" "$WORK/events.txt" "$CONSTANT" "$PERIOD_CLOCKS"
if [ -s "$WORK/out.txt" ]; then sed 's/^/veldrak: /' "$WORK/out.txt"; fi
