#!/usr/bin/env bash
# The install, as a player's package gets it: `cmake --install` into a
# temporary DESTDIR with the prefix /usr, then every file checked the way the
# desktop, the software centre and man read it.
#
#   install_test.sh BUILD_DIR VERSION GAME...
set -u
BUILD=$1
VERSION=$2
shift 2
GAMES=("$@")
ICON_SIZES=(48 96 192 256)

ROOT=$(mktemp -d)
trap 'rm -rf "$ROOT"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

DESTDIR="$ROOT" cmake --install "$BUILD" --prefix /usr >"$ROOT.log" 2>&1 ||
  { cat "$ROOT.log"; rm -f "$ROOT.log"; echo "FAIL: cmake --install"; exit 1; }
rm -f "$ROOT.log"
USR="$ROOT/usr"

# The tree as a whole: every metainfo with its desktop entry and icons.
out=$(appstreamcli validate-tree --no-net "$USR" 2>&1) || fail "appstreamcli validate-tree: $out"

# Exactly these files: the programs and what players need of each game,
# nothing of the tests or the tools.
expected=(doc/pc_arcade/LICENSE doc/pc_arcade/README.md)
for game in "${GAMES[@]}"; do
  id=org.example.$game
  expected+=("../bin/$game" "man/man6/$game.6" "applications/$id.desktop"
    "metainfo/$id.metainfo.xml")
  for size in "${ICON_SIZES[@]}"; do
    expected+=("icons/hicolor/${size}x$size/apps/$id.png")
  done
done
want=$(for f in "${expected[@]}"; do realpath -m "$USR/share/$f"; done | sed "s|^$ROOT||" | sort)
got=$(find "$ROOT" -type f -o -type l | sed "s|^$ROOT||" | sort)
[ "$got" = "$want" ] || fail "installed files differ from the list:
$(diff <(echo "$want") <(echo "$got"))"

for game in "${GAMES[@]}"; do
  id=org.example.$game
  desktop=$USR/share/applications/$id.desktop
  metainfo=$USR/share/metainfo/$id.metainfo.xml

  # --version: the project's version, from the installed program.
  out=$("$USR/bin/$game" --version 2>&1)
  [ "$out" = "$game $VERSION" ] || fail "$game --version says '$out', not '$game $VERSION'"
  "$USR/bin/$game" --help | grep -q -- '--version' || fail "$game --help does not name --version"

  # The desktop entry: valid, and naming what was installed.
  out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate $id.desktop failed"
  [ -z "$out" ] || fail "desktop-file-validate $id.desktop: $out"
  grep -qx "Exec=$game" "$desktop" || fail "$id.desktop does not start $game"
  grep -qx "Icon=$id" "$desktop" || fail "$id.desktop does not name the icon $id"
  grep -qx "StartupWMClass=$game" "$desktop" || fail "$id.desktop: not tied to the $game window"
  grep -qx 'Categories=Game;ArcadeGame;' "$desktop" || fail "$id.desktop: categories"

  # The metainfo: valid without the network, its id and launchable matching.
  out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) ||
    fail "appstreamcli validate $id.metainfo.xml: $out"
  # Clean: no error, warning, info or pedantic hint (the release listed).
  echo "$out" | grep -q 'Validation was successful' && ! echo "$out" | grep -qE 'errors|warnings|infos|pedantic' ||
    fail "appstreamcli validate $id.metainfo.xml: $out"
  grep -q "<id>$id</id>" "$metainfo" || fail "$id.metainfo.xml has another id"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "$id.metainfo.xml does not launch $id.desktop"
  grep -q '<project_license>GPL-2.0-or-later</project_license>' "$metainfo" ||
    fail "$id.metainfo.xml: project licence"
  grep -q "<release version=\"$VERSION\" " "$metainfo" || fail "$id.metainfo.xml lists no release $VERSION"

  # The icons: PNGs of their directory's size.
  for size in "${ICON_SIZES[@]}"; do
    png=$USR/share/icons/hicolor/${size}x$size/apps/$id.png
    [ -f "$png" ] || continue
    header=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
    dims=$(printf '%08x%08x' "$size" "$size")
    [ "${header:0:16}" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
    [ "${header:32:16}" = "$dims" ] || fail "$png is not $size x $size"
  done

  # The man page: renders without a warning, with the options of the
  # program's --help and the sections of our own text.
  page=$USR/share/man/man6/$game.6
  text=$(MANWIDTH=80 man --warnings -l "$page" 2>"$ROOT/man.err")
  [ -s "$ROOT/man.err" ] && fail "man -l $game.6 warns: $(cat "$ROOT/man.err")"
  for heading in NAME SYNOPSIS DESCRIPTION KEYS "EXIT STATUS"; do
    echo "$text" | grep -qx "$heading" || fail "$game.6 has no $heading section"
  done
  for option in $("$USR/bin/$game" --help | grep -oE '^ +--[a-z-]+' | sort -u); do
    echo "$text" | grep -q -- "^ *$option\b" || fail "$game.6 does not list $option"
  done
  # ... and no option but those: our own text names none another game takes.
  help=$("$USR/bin/$game" --help)
  for option in $(echo "$text" | grep -oE -- '--[a-z][a-z-]*[a-z]' | sort -u); do
    echo "$help" | grep -qE -- "^ +$option\b" || fail "$game.6 names $option, which $game does not take"
  done
  echo "$text" | grep -q "$game $VERSION" || fail "$game.6 does not name version $VERSION"
done

[ "$failures" = 0 ] || exit 1
echo "installed: $(echo "$got" | wc -l) files, all valid"
