#!/bin/bash
# A terminal lost without a signal: the game runs on a pty that is not its
# controlling terminal, and the other end is closed while the title waits,
# so no SIGHUP comes and nothing is written: only the terminal's input ends. The program ends as a
# closed window ends it, status 0, within a few seconds, writing nothing more.
#
#   tests/terminal/zentar_lost.sh GAME_BINARY
source "$(dirname "$0")/terminal_test_lib.bash" "$@"

python3 - "$BIN" >lost.txt 2>&1 <<'EOS' || fail "$(cat lost.txt)"
import fcntl, os, select, struct, subprocess, sys, termios, time

master, slave = os.openpty()
fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
game = subprocess.Popen([sys.argv[1], "--terminal"], stdin=slave, stdout=slave,
                        stderr=subprocess.DEVNULL)
os.close(slave)

def read_until(text, seconds):
    seen = b""
    deadline = time.monotonic() + seconds
    while text not in seen:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([master], [], [], left)[0]:
            sys.exit("never showed %r" % text)
        seen += os.read(master, 65536)

read_until(b"PRESS", 5)  # (only changed cells come: the blanks between words do not)
# At the title nothing more is written: only the input side can tell.
time.sleep(0.5)
os.close(master)
try:
    status = game.wait(timeout=5)
except subprocess.TimeoutExpired:
    game.kill()
    sys.exit("still running 5 s after its terminal was lost")
if status != 0:
    sys.exit("exit status %d, not 0" % status)
EOS
echo "PASS"
