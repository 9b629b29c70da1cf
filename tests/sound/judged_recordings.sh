#!/bin/bash
# sound-check's judgement of what a player hears, with no sound server: the
# shooter's shots and an explosion from a headless run (its tone log the
# fixture tests/fixtures/sound/shots.csv), rendered as a device would have
# played them (23.4 ms late, the device's clock 200 ppm fast, 1.5 dB down,
# with a little noise), must pass; the same with a fault must fail, naming
# it: a tone gone, a one-tick tone off its pitch, the rest of a sound late
# or early, a click, a recording cut short, no sound.
#
#   tests/sound/judged_recordings.sh SOUND_CHECK VELDRAK
set -u
CHECK=$(realpath "$1")
VELDRAK=$(realpath "$2")
HERE=$(cd "$(dirname "$0")" && pwd)
FIXTURES=$HERE/../fixtures/sound
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The fixture is what the game plays.
"$VELDRAK" --headless --script "$FIXTURES/shots.script" --tone-log shots.csv --time-limit 5.5 \
  2>/dev/null
cmp -s shots.csv "$FIXTURES/shots.csv" || fail "the shooter's tone log differs from shots.csv"
"$CHECK" convert shots.csv shots.log || { fail "convert"; exit 1; }

recording() { python3 "$HERE/recording.py" "$@"; }
at() { recording at shots.log "$1" | awk '{printf "%.4f", $1}'; }
# A recording of a LOG, as the device would have played it.
device() {
  "$CHECK" render "$1" "$2.raw.wav" --delay-ms 23.4 --rate 1.0002 &&
    recording wav "$2.raw.wav" "$2.wav" --gain 0.84 --noise 0.0002 "${@:3}"
}

# Changes of shots.log: 38 the explosion's first tone (after a silence), 67
# to 97 the shot from the bottom (67 its upward step, 68 to 90 held levels,
# 91 to 96 short tones with edges of their own, 97 the speaker off).
device shots.log clean
device shots.log click-silent --click 3.0 0.03
device shots.log click-held --click 4.73 0.03
sox clean.raw.wav -r 44100 clean44.wav && sox clean44.wav -r 48000 resampled.raw.wav &&
  recording wav resampled.raw.wav resampled.wav --gain 0.84 --noise 0.0002
recording remove shots.log held-gone.log 80 && device held-gone.log held-gone
recording remove shots.log short-gone.log 93 && device short-gone.log short-gone
recording retune shots.log short-flat.log 93 2631 && device short-flat.log short-flat  # 5 % low
recording move shots.log explosion-late.log 38 2 && device explosion-late.log explosion-late
recording move shots.log explosion-early.log 38 -3 && device explosion-early.log explosion-early
# The held tone before 75 stays high for 4 ms more: the first edge that
# shows the change is 91's.
recording move shots.log shot-late.log 75 4 && device shot-late.log shot-late
sox -n -r 48000 -b 16 -c 1 silent.wav trim 0 6
sox clean.wav cut.wav trim 0 2  # the recorder stopped early

# name @ status @ a line it must print @ lines it must not print
while IFS='@' read -r name status want unwanted; do
  [ -n "$name" ] || continue
  out=$("$CHECK" analyse shots.log "$name.wav")
  got=$?
  [ "$got" = "$status" ] || fail "$name: status $got, not $status"
  grep -Eq -- "$want" <<<"$out" || fail "$name: no line '$want'"
  ! grep -Eq -- "$unwanted" <<<"$out" || fail "$name: '$unwanted' printed"
  [ $failed = 0 ] || { echo "$out"; exit 1; }
done <<EOF
clean@0@^PASS: .* 0 stray\$@^  [a-z ]+:
clean@0@one delay \(23\.40[0-9] ms\); pitch of 0 tones@^FAIL
resampled@0@^PASS@^  [a-z ]+:
held-gone@1@^  missing: 116\.0 Hz at $(at 80) s@^  (late|early|stray|off pitch)|^  .* at $(at 81) s
short-gone@1@^  missing: 476\.1 Hz at $(at 93) s@^  (late|early|stray|off pitch)|^  .* at $(at 94) s
short-flat@1@^  off pitch: 476\.1 Hz at $(at 93) s has an edge@^  (missing|late|early|stray)
explosion-late@1@^  late: 100\.0 Hz at $(at 38) s, (1\.99[0-9]|2\.00[0-9]) ms after@^  (missing|early|stray|off pitch)
explosion-late@1@^  late: the speaker off at $(at 66) s, (1\.99[0-9]|2\.00[0-9]) ms after@^  missing
explosion-early@1@^  early: 100\.0 Hz at $(at 38) s, (2\.99[0-9]|3\.00[0-9]) ms before@^  (missing|late|stray|off pitch)
shot-late@1@^  late: 385\.0 Hz at $(at 92) s, (3\.99[0-9]|4\.00[0-9]) ms after@^  (missing|early|stray|off pitch)
cut@1@^  missing: 100\.0 Hz at $(at 38) s \(outside the recording\)@^  (late|early|stray|off pitch)
click-silent@1@^  stray: sound at [0-9.]+ s \(3\.0000 s into the recording\) .* peak -30\.[0-9] dBFS, where the timeline is silent@^  (missing|late|early|off pitch)
silent@1@^FAIL: the recording is silent@^PASS
click-held@1@^  stray: sound at [0-9.]+ s \(4\.7300 s into the recording\) .* where the timeline holds a level@^  (missing|late|early|off pitch)
EOF

# Bad input: status 2 and a message naming the place.
printf '0,3000\n10,x\n' >bad-field.log
printf '500,3000\n10,0\n' >backwards.log
printf 'tick,event,divisor,length\n1,start,9999,1\n' >no-frequency.csv
printf 'tick,divisor\n' >bad-header.csv
sox -n -r 44100 -b 16 -c 1 quiet44.wav trim 0 0.1
while IFS='|' read -r args message; do
  [ -n "$args" ] || continue
  # shellcheck disable=SC2086
  err=$("$CHECK" $args 2>&1 >/dev/null)
  got=$?
  [ "$got" = 2 ] || fail "sound-check $args: status $got, not 2"
  grep -Fq -- "$message" <<<"$err" || fail "sound-check $args: '$err' does not say '$message'"
done <<EOF
analyse nothing.log clean.wav|nothing.log: No such file or directory
analyse bad-field.log clean.wav|bad-field.log:2: the divisor wants a whole number 0-65535, not 'x'
analyse backwards.log clean.wav|backwards.log:2: clock 10 is before the line above's
analyse shots.log shots.log|shots.log: not a WAV file
analyse shots.log quiet44.wav|quiet44.wav: 44100 Hz, not 48000 Hz
analyse shots.log clean.wav 1e0|argument 4: RATE wants a plain decimal number
analyse . clean.wav|.: a directory, not a file
play --seconds 0x10 out.log|argument 3: --seconds wants a plain decimal number
play --tones no-frequency.csv out.log|no-frequency.csv:2: divisor 9999 is no frequency's that tone() takes
play --tones bad-header.csv out.log|bad-header.csv:1: wants the header tick,event,divisor,length
render shots.log|render wants LOG and WAV
render shots.log out.wav --delay-ms -1|argument 5: --delay-ms wants a plain decimal number
convert bad-header.csv out.log|bad-header.csv:1: wants the header
frobnicate|no command 'frobnicate'
EOF
[ $failed = 0 ] && echo PASS
exit $failed
