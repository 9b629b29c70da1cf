# Shared by the window tests (tests/window/*.sh): runs the test under a
# virtual X server, starts the program in a window, and cleans up whatever
# happens. Source it with the test's own arguments, the program first:
#
#   source "$(dirname "$0")/window_test_lib.bash" "$@"
#
# A test called NAME_*.sh gets the game NAME's program (GAME is its name,
# GAME_BIN its path); any other test gets console-script.

set -u
GAME_BIN=$(realpath "$1")
GAME=$(basename "$GAME_BIN")

# Re-run the test under Xvfb unless already there; nothing may hang (a test
# may set WINDOW_TEST_SECONDS before sourcing this).
if [ -z "${WINDOW_TEST_XVFB:-}" ]; then
  export WINDOW_TEST_XVFB=1
  # xvfb-run -a takes the first free display number from where it starts:
  # tests starting side by side (here and in other checkouts) would all try
  # the same one, and the loser gets no display. A random start keeps apart.
  exec timeout -k 5 "${WINDOW_TEST_SECONDS:-150}" xvfb-run -a -n $((100 + RANDOM % 800)) \
    -s "-screen 0 1280x1024x24" bash "$0" "$GAME_BIN"
fi

export SDL_AUDIODRIVER=dummy

# What both kinds of host test check of the files a run wrote.
source "$(dirname "${BASH_SOURCE[0]}")/../support/real_clock_checks.bash"

WORK=$(mktemp -d)
PID=""
WIN=""
cleanup() {
  [ -n "$PID" ] && kill -9 "$PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
cd "$WORK" || exit 1
# The games' settings files go to the test's own folder, never the user's;
# so do screenshots, which go to the pictures folder of the home.
export XDG_CONFIG_HOME="$WORK/config"
export HOME="$WORK/home"
mkdir -p "$HOME"
unset XDG_PICTURES_DIR

fail() {
  echo "FAIL: $*"
  [ -s "$WORK/out.txt" ] && sed "s/^/  $GAME: /" "$WORK/out.txt"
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

alive() { kill -0 "$PID" 2>/dev/null; }
ended() { ! alive; }
has_window() { WIN=$(xdotool search --pid "$PID" 2>/dev/null | head -1) && [ -n "$WIN" ]; }

# X keycodes of the PC keys (KEYS.md); names would get temporary keycodes.
KEY_SPACE=65 KEY_Q=24 KEY_F=41 KEY_S=39 KEY_M=58 KEY_SHIFT=50 KEY_CTRL=37 KEY_ALT=64
key() { xdotool key --window "$WIN" "$@"; }

# start_game ARGS...: the game in a window, focused, its pid in PID; started
# in the folder START_IN when that is set.
start_game() {
  (cd "${START_IN:-.}" && exec "$GAME_BIN" "$@") >"$WORK/out.txt" 2>&1 &
  PID=$!
  wait_for 10 has_window || fail "no window appeared"
  # Keys sent to a window reach SDL only while it has the focus.
  xdotool windowfocus --sync "$WIN"
}
start_zentar() { start_game "$@"; }

# expect_exit STATUS SECONDS: the game ends within SECONDS with STATUS.
expect_exit() {
  wait_for "$2" ended || fail "the program did not end within $2 s"
  wait "$PID"
  local status=$?
  PID=""
  [ "$status" -eq "$1" ] || fail "exit status $status, not $1"
}
