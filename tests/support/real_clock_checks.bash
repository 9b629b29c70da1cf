# Checks of what a run on the real clock wrote, shared by the window tests
# and the terminal tests: a recording that replays headless, the same
# recording with one key moved, and the speaker log. Sourced by
# window_test_lib.bash and terminal_test_lib.bash, whose `fail` reports.

# expect_verified GAME_BINARY RECORDING WHOSE: the recording replays
# headless as verified; WHOSE names it in the failure ("the window's").
expect_verified() {
  local bin=$1 recording=$2 whose=$3 status
  "$bin" --verify "$recording" >verify.txt 2>&1
  status=$?
  [ $status -eq 0 ] || fail "$whose recording did not verify (status $status): $(cat verify.txt)"
  [ "$(cat verify.txt)" = "replay verified" ] || fail "verify printed: $(cat verify.txt)"
}

# expect_diverged_when_moved GAME_BINARY RECORDING KEY OPERATIONS: the
# recording with the first press and the first release of KEY taken
# OPERATIONS operations later (in moved.txt) is reported as diverged, with
# the operation, status 5. Prints the report.
expect_diverged_when_moved() {
  local bin=$1 recording=$2 key=$3 operations=$4 status
  awk -v key="$key" -v later="$operations" '
    ($3 == "down" || $3 == "up") && $4 == key && !moved[$3]++ {
      sub(/^@[0-9]+/, "@" substr($1, 2) + later)
    }
    { print }' "$recording" | sort -s -t' ' -k1.2,1n >moved.txt
  cmp -s "$recording" moved.txt && fail "the $key key was not moved"
  "$bin" --verify moved.txt >diverged.txt 2>&1
  status=$?
  [ $status -eq 5 ] || fail "the moved key gave status $status, not 5: $(cat diverged.txt)"
  grep -q '^replay diverged at operation [0-9]\+' diverged.txt || fail "verify printed: $(cat diverged.txt)"
  cat diverged.txt
}

# expect_speaker_log_of_title_key FILE: the speaker's events of a dodging
# game whose title key came about 0.5 s in: its tone (3000 Hz, divisor 397)
# then, the speaker off again 66 tone ticks later, the times in order.
expect_speaker_log_of_title_key() {
  python3 - "$1" <<'PY' || fail "the speaker log is not as the run played: $(head -3 "$1")"
import sys
events = [tuple(map(int, line.split(","))) for line in open(sys.argv[1])]
assert events and events[0][1] == 397, events[:2]
assert 0.45 < events[0][0] / 1193182 < 1.5, events[0]
assert events[1] == (events[0][0] + 66 * 2048, 0), events[:2]
assert all(a[0] <= b[0] for a, b in zip(events, events[1:]))
PY
}
