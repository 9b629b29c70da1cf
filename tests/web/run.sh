#!/bin/bash
# One web test (check.mjs) as ctest runs it: skipped, with the reason and
# status 77, when the game's page has not been built (scripts/build-web) or
# node is missing; the node packages installed first when they are not.
#
#   tests/web/run.sh CASE GAME GAME_BINARY SITE WORK
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
site=$4 game=$2
if [ ! -f "$site/$game/index.html" ]; then
  echo "SKIP: no page at $site/$game/index.html (scripts/build-web builds it)"
  exit 77
fi
command -v node >/dev/null || { echo "SKIP: node is not installed"; exit 77; }
"$here/install.sh" || { echo "FAIL: the web tests' node packages could not be installed"; exit 1; }
exec node "$here/check.mjs" "$@"
