#!/bin/bash
# A recording played as a script in the terminal, as in the window: each key
# at its operation count, so the game ends on the headless run's screen, and
# the terminal's own recording of the replay is the same run (it verifies
# headless, with the recorded end). A recording stopped from outside stops
# at its count and is recorded again as closed there; its capture is made at
# its count.
#
#   tests/terminal/zentar_replay.sh GAME_BINARY
RECORDING=$(realpath "$(dirname "$0")/../fixtures/replay/zentar-game.recording")
source "$(dirname "$0")/terminal_test_lib.bash" "$@"

# A replay that differs from its recording says so on standard error; the
# first run writes the default settings and says that too.
said_nothing() {
  ! grep -v ': wrote the default settings to ' game.err >said.txt ||
    fail "the replay said: $(cat said.txt)"
}
# A key ends the program's screen once the terminal has seen the program
# end, which may be a moment after its last screen shows: one key a try.
key_ends_it() {
  keys x
  sleep 0.3
  ended
}

headless_text "$RECORDING" >end.txt
start 80 25 --script "$RECORDING" --record "$WORK/rec.txt"
# The recorded game's last screen: the program has ended, it stays until a key.
expect_screen end.txt 15
wait_for 5 key_ends_it
expect_restored 0 5
said_nothing
[ "$(tail -1 rec.txt | cut -d' ' -f1,3-)" = "$(tail -1 "$RECORDING" | cut -d' ' -f1,3-)" ] ||
  fail "the terminal's recording ended as $(tail -1 rec.txt), not as $(tail -1 "$RECORDING")"
expect_verified "$BIN" rec.txt "the terminal's"

# Stopped from outside in the recorded run: the replay stops at that count.
"$BIN" --headless --time-limit 0.5 --script /dev/null --record made.rec >/dev/null 2>&1
# With a dump at its count, as the headless replay makes it.
sed 's/ time-limit$/ closed/; /^@3000 /a @3000 0.000 dump cap.json' made.rec >closed.rec
"$BIN" --headless --script closed.rec >/dev/null 2>&1 && mv cap.json headless-cap.json ||
  fail "the headless replay did not run"
end=$(tail -1 closed.rec | cut -d' ' -f1)
tmux -L "$SOCKET" kill-server
start 80 25 --script "$WORK/closed.rec" --record "$WORK/again.rec" --screenshot "$WORK/end.png"
wait_for 15 test -s end.png || fail "the replay did not stop"
wait_for 5 key_ends_it
expect_restored 0 5
said_nothing
[ "$(tail -1 again.rec | cut -d' ' -f1)" = "$end" ] ||
  fail "the recording ended at $(tail -1 again.rec), not at $end"
grep -q ' end [0-9a-f]\{16\} closed$' again.rec || fail "the recording's end: $(tail -1 again.rec)"
expect_verified "$BIN" again.rec "the stopped replay's"
python3 - cap.json headless-cap.json <<'PY' || fail "the dump is not the headless replay's: $(head -c 300 cap.json)"
import json, sys
terminal, headless = (json.load(open(p)) for p in sys.argv[1:])
for dump in (terminal, headless):
    dump.pop("time_ms")  # the real clock's, the virtual clock's
assert terminal == headless
PY
echo "PASS"
