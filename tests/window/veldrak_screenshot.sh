#!/bin/bash
# Ctrl+Alt+S in the shooter's window puts its screenshot where the player
# keeps pictures, never in the folder the game was started from while there
# is one:
#
# - the folder that user-dirs.dirs names as XDG_PICTURES_DIR (as
#   xdg-user-dir PICTURES gives it), whichever name it has;
# - else $HOME/Pictures; else the folder the game was started from.
#
# With `screenshots = both` in the settings file, a second picture lies
# beside it: NAME-STAMP-4x3.png, the screen as the window shows it, 1600 x
# 1200, every pixel of the console's own picture a 5 x 6 block.
#
#   tests/window/veldrak_screenshot.sh VELDRAK_BINARY
CHECK="$(cd "$(dirname "$0")" && pwd)/shown_scale_check.py"
source "$(dirname "$0")/window_test_lib.bash" "$@"

# shoot: the game started in $WORK/started, at its title; Ctrl+Alt+S, then
# the window closed. What the game said is in out.txt.
shoot() {
  mkdir -p "$WORK/started"
  START_IN="$WORK/started" start_game
  sleep 1
  key $KEY_CTRL+$KEY_ALT+$KEY_S
  wait_for 5 grep -q "screenshot" "$WORK/out.txt" || fail "Ctrl+Alt+S wrote no screenshot"
  sleep 0.5
  kill -TERM "$PID"
  expect_exit 0 10
}

# only_png FOLDER: the one PNG of the run, in FOLDER, and none elsewhere.
only_png() {
  local found
  found=$(find "$WORK" -name "$GAME-*.png" ! -name '*-4x3.png')
  [ "$(echo "$found" | wc -l)" = 1 ] && [ "$(dirname "$found")" = "$1" ] ||
    fail "the screenshot is not alone in $1: ${found:-none}"
  PNG=$found
}

# The pictures folder the desktop names.
mkdir -p "$HOME/Bilder" "$HOME/Pictures" "$XDG_CONFIG_HOME/$GAME"
echo 'XDG_PICTURES_DIR="$HOME/Bilder"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
echo "screenshots = both" >"$XDG_CONFIG_HOME/$GAME/settings"
shoot
only_png "$HOME/Bilder"
SHOWN=${PNG%.png}-4x3.png
[ -s "$SHOWN" ] || fail "no screenshot as the window shows it beside $PNG"
python3 "$CHECK" "$PNG" "$SHOWN" || fail "$SHOWN is not $PNG as the window shows it"
rm -f "$HOME"/Bilder/*

# Without user-dirs.dirs, ~/Pictures; the settings' default, one picture.
rm "$XDG_CONFIG_HOME/user-dirs.dirs" "$XDG_CONFIG_HOME/$GAME/settings"
shoot
only_png "$HOME/Pictures"
[ -z "$(find "$WORK" -name '*-4x3.png')" ] || fail "a 4:3 screenshot without the setting"
rm -f "$HOME"/Pictures/*

# No pictures folder: where the game was started.
rmdir "$HOME/Pictures" "$HOME/Bilder"
shoot
only_png "$WORK/started"
echo "PASS"
