#!/bin/bash
# Installs the web tests' node packages (package-lock.json: exact versions)
# into tests/web/node_modules, once for each state of the lock file; the
# browser is Debian's, so puppeteer is never let download one. Tests that
# run at the same time wait for one another's install.
#
#   tests/web/install.sh
set -euo pipefail
cd "$(dirname "$0")"
command -v npm >/dev/null || { echo "install.sh: npm is not installed" >&2; exit 1; }
exec 9>.install.lock
flock 9
stamp=node_modules/.installed-lock
want=$(sha256sum package-lock.json | cut -d' ' -f1)
[ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ] && exit 0
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >&2
echo "$want" >"$stamp"
