#!/bin/bash
# The window's sound on a device whose clock is real: a PulseAudio server of
# our own (as this user, no system daemon) with a null sink, SDL's pulseaudio
# driver, and parec recording the sink's monitor. sound-check plays a run of
# the games' kinds of tones and checks from the recording that every tone is
# there, at one fixed delay (within 1 ms) and at its pitch (within 0.1 %).
#
#   tests/sound/pulse_null_sink.sh SOUND_CHECK [SECONDS]
#
# SECONDS (3 by default) is the length of the run; a long one (600) measures
# the delay over ten minutes and prints the figures.
set -u
CHECK=$(realpath "$1")
SECONDS_TO_PLAY=${2:-3}
HERE=$(cd "$(dirname "$0")" && pwd)

"$HERE/../../scripts/install-deps.sh" sound || exit 1

WORK=$(mktemp -d)
SERVER="" RECORDER=""
cleanup() {
  [ -n "$RECORDER" ] && kill "$RECORDER" 2>/dev/null
  [ -n "$SERVER" ] && kill "$SERVER" 2>/dev/null && wait "$SERVER" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  [ -s "$WORK/pulse.log" ] && tail -5 "$WORK/pulse.log"
  exit 1
}

# A server of our own, found by nothing else: its own runtime folder, its
# own socket, no cookie, no other modules.
export HOME=$WORK XDG_RUNTIME_DIR=$WORK PULSE_SERVER=unix:$WORK/native
unset DISPLAY
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disallow-exit \
  --log-target=file:"$WORK/pulse.log" \
  --load="module-native-protocol-unix socket=$WORK/native auth-anonymous=1" \
  --load="module-null-sink sink_name=game rate=48000 channels=1" &
SERVER=$!
for _ in $(seq 50); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.1
done
pactl info >/dev/null 2>&1 || fail "the PulseAudio server did not start"

# The monitor, recorded from before the run to after it.
parec -d game.monitor --rate=48000 --channels=1 --format=s16le --file-format=wav \
  --latency-msec=20 "$WORK/recording.wav" &
RECORDER=$!
sleep 0.5

SDL_AUDIODRIVER=pulseaudio "$CHECK" play --seconds "$SECONDS_TO_PLAY" "$WORK/log.csv" ||
  fail "the run did not play"
sleep 0.5
kill -INT "$RECORDER"
wait "$RECORDER"
RECORDER=""
"$CHECK" analyse "$WORK/log.csv" "$WORK/recording.wav"
