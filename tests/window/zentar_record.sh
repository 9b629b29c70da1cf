#!/bin/bash
# A game played in the window by xdotool keys and recorded: the recording
# replays headless as verified, the same recording with the title key taken
# in one operation later is reported as diverged, with the count, and the
# recording played as a script in the window ends as it does headless.
#
#   tests/window/zentar_record.sh GAME_BINARY
source "$(dirname "$0")/window_test_lib.bash" "$@"

KEY_COMMA=59 KEY_PERIOD=60
start_game --record rec.txt
sleep 0.5
key $KEY_SPACE
sleep 1
key $KEY_PERIOD $KEY_PERIOD
sleep 0.3
key $KEY_COMMA
sleep 0.4
# A held key repeats on the console's own timer.
xdotool keydown --window "$WIN" $KEY_COMMA
sleep 0.8
xdotool keyup --window "$WIN" $KEY_COMMA
sleep 0.3
key shift+q
wait_for 10 grep -q ' end ' rec.txt 2>/dev/null || sleep 1
key $KEY_SPACE
expect_exit 0 10

grep -q ' down space' rec.txt || fail "the title key is not in the recording: $(cat rec.txt)"
grep -q ' repeat comma' rec.txt || fail "the held key's repeats are not in the recording"
grep -q ' end [0-9a-f]\{16\} program$' rec.txt || fail "the recording has no end line: $(tail -3 rec.txt)"

expect_verified "$GAME_BIN" rec.txt "the window's"
# The title key one operation later: the whole game then runs one operation
# behind its recording.
expect_diverged_when_moved "$GAME_BIN" rec.txt space 1

# The recording as a script in the window: its keys at their counts, the
# same end as headless.
"$GAME_BIN" --headless --script rec.txt --screenshot headless-replay.png >/dev/null 2>&1 ||
  fail "the recording did not replay headless"
start_game --script rec.txt --screenshot window-replay.png
wait_for 20 test -s window-replay.png || fail "the replay in the window did not end"
key $KEY_SPACE
expect_exit 0 10
cmp -s window-replay.png headless-replay.png || fail "the replay's end differs in the window"
echo "PASS"
