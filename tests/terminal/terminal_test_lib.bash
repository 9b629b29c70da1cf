# Shared by the terminal tests (tests/terminal/*.sh): runs a program with
# --terminal in a pane of a private tmux server, reads what the pane shows,
# and checks that the terminal is put back. Source it with the test's own
# arguments, the program first:
#
#   source "$(dirname "$0")/terminal_test_lib.bash" "$@"
#
# A test called NAME_*.sh gets the game NAME's program, or the test program
# NAME of this folder (picture.cpp: a program that enters mode 7); any other
# gets badrow, a program that stops with a run-time error (badrow.cpp).

set -u
BIN=$(realpath "$1")
NAME=$(basename "$BIN")

# Nothing may hang.
if [ -z "${TERMINAL_TEST_TIMED:-}" ]; then
  export TERMINAL_TEST_TIMED=1
  exec timeout -k 5 "${TERMINAL_TEST_SECONDS:-150}" bash "$0" "$BIN"
fi

export LANG=C.UTF-8 SDL_AUDIODRIVER=dummy

# What both kinds of host test check of the files a run wrote.
source "$(dirname "${BASH_SOURCE[0]}")/../support/real_clock_checks.bash"
WORK=$(mktemp -d)
# The player's settings file, of this test alone.
export XDG_CONFIG_HOME="$WORK/config"
SOCKET="terminal-test-$$"
cleanup() {
  tmux -L "$SOCKET" kill-server 2>/dev/null
  [ -s "$WORK/game.pid" ] && kill -9 "$(cat "$WORK/game.pid")" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
cd "$WORK" || exit 1

fail() {
  echo "FAIL: $*"
  echo "--- the pane:"
  tmux -L "$SOCKET" capture-pane -p -t t 2>/dev/null | sed 's/^/  | /'
  [ -s "$WORK/game.err" ] && sed "s/^/  $NAME: /" "$WORK/game.err"
  exit 1
}

# wait_for SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds.
wait_for() {
  local tries=$(($1 * 10))
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# start COLUMNS ROWS ARGS...: the program with --terminal ARGS in a pane of
# that size. The pane's shell records the terminal's settings before and
# after, the exit status, and then stays, so that the pane can be read.
start() {
  local columns=$1 rows=$2
  shift 2
  rm -f before.stty after.stty status game.pid game.err
  cat >run.sh <<EOS
cd "$WORK"
stty -g >before.stty
sh -c 'echo \$\$ >game.pid; exec "\$0" --terminal "\$@"' "$BIN" $* 2>game.err
echo \$? >status
stty -g >after.stty
echo "BACK AT THE SHELL"
exec sleep 600
EOS
  tmux -L "$SOCKET" -f /dev/null new-session -d -s t -x "$columns" -y "$rows" "bash $WORK/run.sh"
  tmux -L "$SOCKET" set-option -t t status off >/dev/null
  wait_for 5 test -s game.pid || fail "the program did not start"
}

screen() { tmux -L "$SOCKET" capture-pane -p -t t; }
# row N: the text of row N of the pane (from 1).
row() { screen | sed -n "$1p"; }
shows() { screen | grep -qF -- "$1"; }
expect_shows() {
  wait_for "${2:-5}" shows "$1" || fail "the pane never showed '$1'"
}
keys() { tmux -L "$SOCKET" send-keys -t t "$@"; }
pane() { tmux -L "$SOCKET" display-message -p -t t "$1"; }
game_pid() { cat game.pid; }
alive() { kill -0 "$(game_pid)" 2>/dev/null; }
ended() { test -s status; }
cursor_shown() { [ "$(pane '#{cursor_flag}')" = 1 ]; }

# expect_restored STATUS SECONDS: the program ends within SECONDS with
# STATUS, and the terminal is as it was before: its settings, the normal
# screen (with what the shell printed after), the cursor shown, auto-wrap on.
expect_restored() {
  wait_for "$2" ended || fail "the program did not end within $2 s"
  local status
  status=$(cat status)
  [ "$status" -eq "$1" ] || fail "exit status $status, not $1"
  wait_for 2 test -s after.stty || fail "the shell did not go on after the program"
  cmp -s before.stty after.stty || fail "the terminal's settings were not put back:
    before $(cat before.stty)
    after  $(cat after.stty)"
  [ "$(pane '#{alternate_on}')" = 0 ] || fail "the terminal is still on the alternate screen"
  [ "$(pane '#{cursor_flag}')" = 1 ] || fail "the cursor is still hidden"
  [ "$(pane '#{wrap_flag}')" = 1 ] || fail "auto-wrap is still off"
  expect_shows "BACK AT THE SHELL" 2
}

# The headless run's screen text at its end, one line per row with trailing
# blanks removed, as capture-pane gives it.
headless_text() {
  local script=$1 dump=$WORK/headless.json
  "$BIN" --headless --script "$script" --dump "$dump" >/dev/null 2>&1
  python3 -c 'import json,sys; [print(r.rstrip()) for r in json.load(open(sys.argv[1]))["text"]]' "$dump"
}

# expect_screen FILE SECONDS: the pane shows exactly the rows of FILE.
screen_is() { cmp -s <(screen) "$1"; }
expect_screen() {
  wait_for "$2" screen_is "$1" ||
    { diff <(screen) "$1" | head -20; fail "the pane does not show what the headless run shows"; }
}
