#!/bin/bash
# Key traps in a recorded window run: console-script arms the keypad's left
# and right slots and dispatches between short waits, xdotool presses the
# keypad keys and types an answer, and the recording of the window run
# replays headless with the same script as verified: each handler ran at the
# same dispatch point.
#
#   tests/window/console_script_record.sh CONSOLE_SCRIPT_BINARY
source "$(dirname "$0")/window_test_lib.bash" "$@"

KEY_KP4=83 KEY_KP6=85 KEY_ENTER=36 KEY_O=32 KEY_K=45
{
  echo 'setTrapHandler 12 left'
  echo 'setTrapHandler 13 right'
  echo 'enableTrap 12'
  echo 'enableTrap 13'
  for ((i = 0; i < 300; i++)); do
    echo 'wait 10'
    echo 'dispatchTraps'
  done
  echo 'disableTrap 0'
  echo 'inputLine "done"'
  echo 'endProgram'
  echo 'handler left'
  echo '  printString "L"'
  echo 'end'
  echo 'handler right'
  echo '  printString "R"'
  echo 'end'
} >traps.cs

start_game --window --mute --record rec.txt traps.cs
sleep 0.3
key $KEY_KP4
sleep 0.2
key $KEY_KP4 $KEY_KP6
sleep 0.3
key $KEY_KP6
sleep 4
key $KEY_O $KEY_K $KEY_ENTER
wait_for 10 grep -q ' end ' rec.txt 2>/dev/null
key $KEY_SPACE
expect_exit 0 10

grep -q 'run left' out.txt || fail "no handler ran in the window: $(cat out.txt)"
[ "$(grep -c ' down kp[46]' rec.txt)" -eq 4 ] || fail "not the four keypad presses: $(cat rec.txt)"
"$GAME_BIN" --verify rec.txt traps.cs >verify.txt 2>&1
status=$?
[ $status -eq 0 ] || fail "the window's recording did not verify (status $status): $(cat verify.txt)"
[ "$(tail -1 verify.txt)" = "replay verified" ] || fail "verify printed: $(cat verify.txt)"
# The handlers printed the same in the replay as in the window.
diff <(grep '^run ' out.txt) <(grep '^run ' verify.txt) || fail "the handlers ran differently"
echo "PASS"
