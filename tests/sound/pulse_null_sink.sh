#!/bin/bash
# The window's sound on a device whose clock is real: a PulseAudio server of
# our own (as this user, no system daemon) with a null sink, SDL's pulseaudio
# driver, and parec recording the sink's monitor (scripts/with-null-sink).
# sound-check plays a run of the games' kinds of tones and checks from the
# recording that every tone is there, at one fixed delay (within 1 ms) and at
# its pitch (within 0.1 %).
#
#   tests/sound/pulse_null_sink.sh SOUND_CHECK [SECONDS [--back-to-back]]
#
# SECONDS (3 by default) is the length of the run; a long one (600) measures
# the delay over ten minutes and prints the figures; --back-to-back plays
# tones with no silence between them.
set -u
CHECK=$(realpath "$1")
SECONDS_TO_PLAY=${2:-3}
shift $(($# < 2 ? $# : 2))
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

env -u DISPLAY "$ROOT/scripts/with-null-sink" --record "$WORK/recording.wav" \
  "$CHECK" play --seconds "$SECONDS_TO_PLAY" "$@" "$WORK/log.csv" ||
  { echo "FAIL: the run did not play"; exit 1; }
"$CHECK" analyse "$WORK/log.csv" "$WORK/recording.wav"
