# The shooter's first moves, for the window tests that play them with the
# keyboard or a pad and compare the last picture with a headless run: the
# title's key, one step left, one down and a shot.
#
# One step left and one down from (100, 100) put the ship at (97, 103); its
# shot starts at x 101 and clears that column on its way up, with the star at
# y 87.
SHIP="ship=92,95,110,115"
BARS="bars=0,185,319,196"
TRAIL="trail=101,80,101,98"

# write_moves_script FILE: the same moves as a headless script.
write_moves_script() {
  cat >"$1" <<'SCRIPT'
500 press space
1000 press kp4
1500 press kp2
2000 press ralt
SCRIPT
}
