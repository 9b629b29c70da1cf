#!/usr/bin/env bash
# The Debian package, as a player's system gets it: scripts/build-deb builds
# it (its own tree under BUILD_DIR/deb, kept between runs), lintian checks it,
# and `dpkg-deb -x` unpacks it into a scratch root, where both programs say
# their version and play a headless scene in a scratch folder with an empty
# environment: what they need at run time must be in the package, since
# nothing of the source or build tree is named.
#
#   deb_test.sh SOURCE_DIR BUILD_DIR VERSION GAME...
set -u
SOURCE=$1
BUILD=$2
VERSION=$3
shift 3
GAMES=("$@")
ICON_SIZES=(48 96 192 256)
PACKAGE=pc-arcade

# A headless scene of each game: its script in tests/fixtures/GAME/, the
# options of its golden run, the exit status it ends with; the dump at its end
# is that golden.
declare -A SCENE=([zentar]=clamps [veldrak]=playfield)
declare -A SCENE_OPTIONS=([zentar]="" [veldrak]="--time-limit 0.12")
declare -A SCENE_STATUS=([zentar]=0 [veldrak]=4)

SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

deb=$(DEB_DIR="$BUILD/deb" JOBS=${JOBS:-4} "$SOURCE/scripts/build-deb" 2>"$SCRATCH/build.log") ||
  { cat "$SCRATCH/build.log"; echo "FAIL: scripts/build-deb"; exit 1; }
[ "$(basename "$deb")" = "${PACKAGE}_${VERSION}_$(dpkg --print-architecture).deb" ] ||
  fail "the package is $(basename "$deb"), not of version $VERSION"

# No error and no warning (lintian's own default shows nothing less).
out=$(lintian --fail-on error,warning "$deb" 2>/dev/null)
status=$?
if [ "$status" != 0 ] || [ -n "$out" ]; then fail "lintian (status $status): $out"; fi

# The control fields: the dependencies are the libraries the programs link to.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(echo "$depends" | tr ',' '\n' | awk '{print $1}')
for library in libc6 libsdl2-2.0-0 libpng16-16 libsndfile1 libstdc++6; do
  echo "$names" | grep -qxF "$library" || fail "Depends does not name $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package's section is not games"

ROOT=$SCRATCH/root
dpkg-deb -x "$deb" "$ROOT" || { echo "FAIL: dpkg-deb -x"; exit 1; }
USR=$ROOT/usr

# Exactly these files: the games where Debian puts them, the man pages of
# section 6 compressed, what `cmake --install` puts in share/, and the docs.
doc=share/doc/$PACKAGE
expected=("$doc/README.md" "$doc/copyright" "$doc/changelog.gz")
for game in "${GAMES[@]}"; do
  id=org.example.$game
  expected+=("games/$game" "share/man/man6/$game.6.gz" "share/applications/$id.desktop"
    "share/metainfo/$id.metainfo.xml")
  for size in "${ICON_SIZES[@]}"; do
    expected+=("share/icons/hicolor/${size}x$size/apps/$id.png")
  done
done
want=$(printf '/usr/%s\n' "${expected[@]}" | sort)
got=$(cd "$ROOT" && find . -type f -o -type l | sed 's|^\.||' | sort)
[ "$got" = "$want" ] || fail "packaged files differ from the list:
$(diff <(echo "$want") <(echo "$got"))"

out=$(appstreamcli validate-tree --no-net --pedantic "$USR" 2>&1) || fail "appstreamcli validate-tree: $out"
for desktop in "$USR"/share/applications/*.desktop; do
  out=$(desktop-file-validate "$desktop" 2>&1)
  status=$?
  if [ "$status" != 0 ] || [ -n "$out" ]; then fail "desktop-file-validate $(basename "$desktop"): $out"; fi
done

# The release the metainfo lists last is this version, of the changelog's date.
released=$(date -u -d "$(dpkg-parsechangelog -l "$SOURCE/packaging/debian/changelog" -S Date)" +%F)
for game in "${GAMES[@]}"; do
  metainfo=$USR/share/metainfo/org.example.$game.metainfo.xml
  [ -f "$metainfo" ] || continue
  release=$(grep -m1 -o '<release [^>]*>' "$metainfo")
  [ "$release" = "<release version=\"$VERSION\" date=\"$released\"/>" ] ||
    fail "$game's metainfo lists '$release' first, not version $VERSION of $released"
done

# The programs, from the unpacked root, in a folder of their own.
PLAY=$SCRATCH/play
mkdir -p "$PLAY/home"
run() { (cd "$PLAY" && env -i HOME="$PLAY/home" PATH=/usr/bin:/bin "$@"); }
for game in "${GAMES[@]}"; do
  program=$USR/games/$game
  [ -x "$program" ] || continue

  out=$(run "$program" --version 2>&1)
  [ "$out" = "$game $VERSION" ] || fail "$game --version says '$out', not '$game $VERSION'"

  scene=${SCENE[$game]:-}
  [ -n "$scene" ] || { fail "no headless scene for $game in $0"; continue; }
  cp "$SOURCE/tests/fixtures/$game/$scene.script" "$PLAY/"
  read -ra options <<<"${SCENE_OPTIONS[$game]}"
  run "$program" --headless --script "$scene.script" "${options[@]}" \
    --dump "$game.json" --screenshot "$game.png" >"$PLAY/$game.out" 2>&1
  status=$?
  [ "$status" = "${SCENE_STATUS[$game]}" ] ||
    fail "$game's $scene scene ended with status $status: $(cat "$PLAY/$game.out")"
  cmp -s "$PLAY/$game.json" "$SOURCE/tests/fixtures/$game/$scene.json" ||
    fail "$game's $scene scene: the packaged program's screen differs from its golden"
  # The picture of the same run, from the program of the build tree.
  run "$BUILD/$game" --headless --script "$scene.script" "${options[@]}" \
    --screenshot "built-$game.png" >/dev/null 2>&1
  cmp -s "$PLAY/$game.png" "$PLAY/built-$game.png" ||
    fail "$game's $scene scene: the packaged program's screenshot differs from the build's"
done

[ "$failures" = 0 ] || exit 1
echo "packaged: $(basename "$deb"), $(echo "$got" | wc -l) files, lintian clean, both games play"
