#!/usr/bin/env bash
# take_screenshot.sh PREFIX PROGRAM.exe SOURCE_DIR: draws the Windows main window under Wine
# with the default skin and an example news page, and writes docs/screenshot-windows-drawn.png
# (the README's picture of the Windows window comes from a real run: ./dev demo --windows).
set -euo pipefail
prefix=$1 program=$2 source=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$source/resources/skin/FTP" "$work/"
# A Big5 page, as a Traditional Chinese game's server publishes it, shown on a US English
# system: its characters must come out of the fallback faces, not as boxes.
iconv -f UTF-8 -t BIG5 >"$work/bulletin.htm" <<'PAGE'
<html><head><meta charset="big5"></head><body>
<p>伺服器維護已完成，感謝您的耐心等候！ Server maintenance is over. Thank you for waiting!</p>
<p>本週新增：<a href="http://www.orvane.com/events">冬季慶典</a>在王城開幕，
<a href="http://www.orvane.com/guide">新手指南</a>新增製作篇章。 New this week: the winter
festival opens in the capital, and the beginner's guide has a new chapter on crafting.</p>
</body></html>
PAGE
bash "$source/cmake/wine-run.sh" "$prefix" "$program" "Z:$(tr / '\\' <<<"$work")\\" \
    "Z:$(tr / '\\' <<<"$source/docs")\\screenshot-windows-drawn.png"
echo "wrote $source/docs/screenshot-windows-drawn.png"
