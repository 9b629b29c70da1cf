#!/bin/bash
# The window's sound on a device whose clock is real: a PulseAudio server of
# our own (as this user, no system daemon) with a null sink, SDL's pulseaudio
# driver, and parec recording the sink's monitor (scripts/with-null-sink).
# sound-check plays tones and judges the recording against the sound the
# timeline should make: every change there, at one fixed delay (within 1 ms),
# long tones at their pitch (within 0.1 %), short ones with their edges where
# the wave puts them, and no stray sound between them. Two cases, each on a
# server of its own: a run of the games' kinds of tones, and the shooter's
# shots (and an explosion) as a headless run logged them
# (tests/fixtures/sound/shots.csv), replayed through the game's tone calls.
#
#   tests/sound/pulse_null_sink.sh SOUND_CHECK [SECONDS [--back-to-back | --shots]]
#
# SECONDS (3 by default) is the length of each case (the shots play at
# least once, about 6 s); a long one (600) measures the delay over ten
# minutes and prints the figures. --back-to-back plays only the games'
# tones, with no silence between them; --shots only the shooter's.
set -u
CHECK=$(realpath "$1")
SECONDS_TO_PLAY=${2:-3}
MODE=${3:-}
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

failed=0
# judge NAME PLAY-OPTIONS...: plays, records and analyses one case.
judge() {
  local name=$1
  shift
  echo "$name:"
  if ! env -u DISPLAY "$ROOT/scripts/with-null-sink" --record "$WORK/$name.wav" \
    "$CHECK" play --seconds "$SECONDS_TO_PLAY" "$@" "$WORK/$name.csv"; then
    echo "FAIL: the $name did not play"
    failed=1
    return
  fi
  "$CHECK" analyse "$WORK/$name.csv" "$WORK/$name.wav" || failed=1
}

case $MODE in
  "") judge tones; judge shots --tones "$ROOT/tests/fixtures/sound/shots.csv" ;;
  --back-to-back) judge tones --back-to-back ;;
  --shots) judge shots --tones "$ROOT/tests/fixtures/sound/shots.csv" ;;
  *) echo "pulse_null_sink.sh: no mode $MODE (--back-to-back or --shots)" >&2; exit 2 ;;
esac
exit $failed
