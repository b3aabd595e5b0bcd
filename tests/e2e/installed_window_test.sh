#!/usr/bin/env bash
# The program as the packages install it (cmake --install, the layout of the .deb and the
# tarball): in its window on a game folder that holds only isp0.dat, without a skin or
# settings, it takes the installed default skin and installs the game. Played by the demo's
# hands under a private Xvfb; any message box (a missing skin file among them) fails the run.
source "$(dirname "$0")/lib.bash"
SOURCE=$(readlink -f "$(dirname "$0")/../..")
BUILD=$(readlink -f "$(dirname "$ORVANE")/..")

prefix=$SCRATCH/prefix
cmake --install "$BUILD" --prefix "$prefix" >install.log 2>&1 || fail "install: $(cat install.log)"
for file in bin/orvane bin/orvane-tool share/orvane/skin/FTP/FTP_KAVRA_001b.bmp \
    share/man/man1/orvane.1.gz share/applications/orvane.desktop; do
    [ -f "$prefix/$file" ] || fail "not installed: $file"
done

http_root
mkdir src
printf 'level %.0s' $(seq 1 500) >src/level.dat
printf 'news' >"$HTTP_ROOT/bulletin.htm"
new_list "$HTTP_ROOT"
publish_e "$HTTP_ROOT" 'data\level.dat' 1 src/level.dat
new_game game "Web $HTTP_HOST 80 5000 none"
printf '#!/bin/sh\nprintf "started\\n" >>"$(dirname "$0")/launched.txt"\n' >game/PlayGate.exe
chmod 755 game/PlayGate.exe

STATUS=0
ORVANE_DEMO_AUTORUN=1 ORVANE_DEMO_SCREENSHOTS=$SCRATCH/shots timeout 150 \
    bash "$SOURCE/tests/ui/run_under_xvfb.sh" "$prefix/bin/orvane" --dir "$SCRATCH/game" \
    >out.log 2>&1 || STATUS=$?
expect_status 0
! grep -q 'Cannot open file' out.log || fail "a skin file was missing"
expect_same game/data/level.dat src/level.dat
[ "$(cat game/launched.txt 2>/dev/null)" = started ] || fail "the launcher was not started"
[ ! -e game/FTP ] && [ ! -e game/Ftp ] || fail "a skin folder was made in the game folder"
ls shots/*.png >/dev/null 2>&1 || fail "no screenshot of the window"
