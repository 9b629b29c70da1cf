#!/bin/bash
# A recording stopped from outside, played as a script in the window: the
# replay stops at the recorded count without naming a difference, and the
# window's own recording of it ends there too, as a run stopped from outside
# (closed), and verifies headless.
#
#   tests/window/zentar_replay_end.sh GAME_BINARY
source "$(dirname "$0")/window_test_lib.bash" "$@"

for how in closed time-limit input; do
  "$GAME_BIN" --headless --time-limit 0.5 --script /dev/null --record made.rec >/dev/null 2>&1
  sed "s/ time-limit\$/ $how/" made.rec >"$how.rec"
  end=$(tail -1 "$how.rec" | cut -d' ' -f1)
  start_game --script "$how.rec" --record "window-$how.rec" --screenshot "$how.png"
  wait_for 20 test -s "$how.png" || fail "$how: the replay did not end"
  key $KEY_SPACE
  expect_exit 0 10
  grep -q 'differs' out.txt && fail "$how: the window named a difference: $(cat out.txt)"
  [ "$(tail -1 "window-$how.rec" | cut -d' ' -f1)" = "$end" ] ||
    fail "$how: the window's recording ended elsewhere: $(tail -1 "window-$how.rec"), not $end"
  grep -q ' end [0-9a-f]\{16\} closed$' "window-$how.rec" ||
    fail "$how: the window's recording did not end closed: $(tail -1 "window-$how.rec")"
  "$GAME_BIN" --verify "window-$how.rec" >verify.txt 2>&1 ||
    fail "$how: the window's recording did not verify: $(cat verify.txt)"
done
echo "PASS"
