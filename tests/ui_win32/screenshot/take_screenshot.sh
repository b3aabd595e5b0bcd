#!/usr/bin/env bash
# take_screenshot.sh PREFIX PROGRAM.exe SOURCE_DIR: draws the Windows main window under Wine
# with the default skin and an example news page, and writes docs/screenshot-windows-drawn.png
# (the README's picture of the Windows window comes from a real run: ./dev demo --windows).
set -euo pipefail
prefix=$1 program=$2 source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$source/resources/skin/FTP" "$work/"
cat >"$work/bulletin.htm" <<'PAGE'
<html><head><meta charset="us-ascii"></head><body>
<p>Server maintenance is over. Thank you for waiting!</p>
<p>New this week: the <a href="http://www.orvane.com/events">winter festival</a> opens in the
capital, and the <a href="http://www.orvane.com/guide">beginner's guide</a> has a new chapter
on crafting.</p>
</body></html>
PAGE
bash "$source/cmake/wine-run.sh" "$prefix" "$program" "Z:$(tr / '\\' <<<"$work")\\" \
    "Z:$(tr / '\\' <<<"$source/docs")\\screenshot-windows-drawn.png"
echo "wrote $source/docs/screenshot-windows-drawn.png"
