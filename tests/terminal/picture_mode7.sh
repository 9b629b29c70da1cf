#!/bin/bash
# A program that draws a picture in a terminal: mode 7 has no form there, so
# the program ends as soon as it enters the mode, says to play it in its
# window, exits with status 1 (as the window without a display), and the
# terminal is put back.
#
#   tests/terminal/picture_mode7.sh PICTURE_BINARY
source "$(dirname "$0")/terminal_test_lib.bash" "$@"

start 80 25
expect_restored 1 10
grep -qx "$NAME: the game draws a picture (screen mode 7) that a terminal cannot show; play it in its window, without --terminal" game.err ||
  fail "no message about mode 7: $(cat game.err)"
echo "PASS"
