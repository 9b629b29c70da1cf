#!/bin/bash
# Makes a stand-in site of zentar's page (index.html here, with pictures from
# the headless game) for working on the web tests before the real page is
# built: its title, the fee screen after Space and Shift+Q, and the same
# screen at the end of the play script.
#
#   tests/web/stub/make-site.sh ZENTAR_BINARY SITE
set -euo pipefail
bin=$1 site=$2
dir=$site/zentar
mkdir -p "$dir"
cp "$(dirname "$0")/index.html" "$dir/"
cd "$dir"
printf '# the title\n' >title.script
"$bin" --headless --script title.script --screenshot title.png 2>/dev/null || [ $? -eq 3 ]
printf '500 press space\n1500 type Q\n' >end.script
"$bin" --headless --script end.script --screenshot end.png
printf 'KeyQ\n' >keys.txt
cp end.png keys-1.png
rm -f title.script end.script
