#!/usr/bin/env bash
# The demo: a small example game is published with orvane-tool publish, signed with a key the
# demo makes, on a local FTP server (vsftpd) and a local web server (nginx); a game directory
# whose FtpConfig.ini trusts that key is prepared beside them, and the patcher brings it up to
# date twice: a fresh install over FTP, then one changed file over HTTP, each ending with the
# start of a stand-in game launcher. With a display the patcher runs in its window and presses
# its own buttons; without one it runs headless. Where Xvfb is installed, the window is also
# run on a private Xvfb for screenshots. Everything is left in OUT; the servers are stopped.
#
# Usage: tools/demo.sh BIN OUT   (BIN holds orvane and orvane-tool; OUT is made afresh)
set -euo pipefail
BIN=$(cd "$1" && pwd)
OUT=$2
ROOT=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
SUPPORT=$ROOT/tests/support
TOOL=$BIN/orvane-tool
PATCHER=$BIN/orvane

rm -rf "$OUT"
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
LOG=$OUT/logs
mkdir -p "$LOG"

step() { printf '\n== %s\n' "$*"; }
say() { printf '  %s\n' "$*"; }

stop_servers() {
    [ -d "$OUT/nginx" ] && bash "$SUPPORT/nginx_stop.sh" "$OUT/nginx" >/dev/null 2>&1
    [ -d "$OUT/vsftpd" ] && bash "$SUPPORT/vsftpd_stop.sh" "$OUT/vsftpd" >/dev/null 2>&1
    true
}
trap stop_servers EXIT

# ---- The example game ----------------------------------------------------------------------
# make_game DIR: the game's files as its makers publish them (34 files).
make_game() {
    local dir=$1 i row name
    mkdir -p "$dir/data/maps" "$dir/data/sound" "$dir/textures" "$dir/scripts"
    for i in $(seq -w 1 12); do
        for row in $(seq 1 200); do printf 'map %s row %d: grass water rock tree\r\n' "$i" "$row"; done \
            >"$dir/data/maps/map$i.dat"
    done
    for i in $(seq 1 8); do
        head -c $((20000 + 1000 * i)) /dev/urandom >"$dir/data/sound/fx$i.wav"
    done
    for name in grass water rock tree stone sky; do
        for row in $(seq 1 300); do printf '%s texel %d\r\n' "$name" "$row"; done >"$dir/textures/$name.tex"
    done
    for name in quest shop guild; do
        printf 'script %s\r\nsay "Welcome to Orvane"\r\n' "$name" >"$dir/scripts/$name.txt"
    done
    printf 'Orvane, the example game of the patcher demo.\r\n' >"$dir/readme.txt"
}

# bulletin VERSION FILE: the news page of a version, in UTF-8 as its meta tag says.
bulletin() {
    local version=$1
    cat >"$2" <<HTML
<html><head><meta http-equiv="Content-Type" content="text/html; charset=utf-8"></head>
<body style="color:#e8e0c0; background:#101830; font-family:sans-serif">
<h2>Orvane news: patch $version</h2>
<p>歡迎來到 Orvane! $([ "$version" -ge 2 ] && echo "The sky texture was repainted at dusk." || echo "The first release of the example game.")</p>
<p>欢迎 &middot; Welcome &middot; <a href="http://www.orvane.com/" style="color:#9cc8ff">www.orvane.com</a></p>
</body></html>
HTML
}

# publish SRC OUT VERSION [PREVIOUS]: the server's files, made as docs/publishing.md tells
# operators to: `orvane-tool publish`, the twelve maps in one package, readme.txt plain, the
# rest gzip-compressed, the list signed with the demo's key. PREVIOUS, the list published
# before, keeps the versions of the files that did not change.
publish() {
    local src=$1 out=$2 version=$3 previous=${4:-}
    local news=$OUT/bulletin-v$version.htm args=()
    bulletin "$version" "$news"
    [ -n "$previous" ] && args+=(--previous "$previous")
    "$TOOL" publish "$src" "$out" --package data/maps --plain readme.txt --bulletin "$news" \
        --sign "$KEYS/secret.key" "${args[@]}" >"$LOG/publish-v$version.log" 2>&1 ||
        { sed 's/^/    | /' "$LOG/publish-v$version.log"; return 1; }
    say "$(tail -n 1 "$LOG/publish-v$version.log")"
}

# ---- Steps -----------------------------------------------------------------------------------
step "The example game"
make_game "$OUT/game-v1"
# Version 2: the same files but one, the sky texture repainted.
cp -r "$OUT/game-v1" "$OUT/game-v2"
for row in $(seq 1 300); do printf 'sky at dusk, texel %d\r\n' "$row"; done >"$OUT/game-v2/textures/sky.tex"
say "$(cd "$OUT/game-v1" && find . -type f | wc -l) files in $OUT/game-v1; version 2 ($OUT/game-v2) changes textures/sky.tex"

step "The publisher's signing key"
KEYS=$OUT/keys
mkdir -p "$KEYS"
"$TOOL" keygen "$KEYS/secret.key" "$KEYS/public.key" >"$LOG/keygen.log" 2>&1 ||
    { sed 's/^/    | /' "$LOG/keygen.log"; exit 1; }
say "orvane-tool keygen: $KEYS/secret.key (kept by the publisher), $KEYS/public.key (the players' [TRUST] KEY)"

step "Publishing version 1 (orvane-tool publish --sign)"
publish "$OUT/game-v1" "$OUT/publish-v1" 1
say "$OUT/publish-v1/update3.dat:"
sed 's/\r$//; s/^/    /' "$OUT/publish-v1/update3.dat" | head -n 6
say "    ... ($(($(wc -l <"$OUT/publish-v1/update3.dat") - 1)) entries)"

step "Starting the servers on loopback"
bash "$SUPPORT/nginx_start.sh" "$OUT/nginx" 0 >"$LOG/nginx-start.log"
HTTP_PORT=$(cat "$OUT/nginx/port")
say "nginx (HTTP) on 127.0.0.1:$HTTP_PORT, serving $OUT/nginx/www"
FTP_LINE=""
if [ "$(id -u)" -eq 0 ]; then
    bash "$SUPPORT/vsftpd_start.sh" "$OUT/vsftpd" >"$LOG/vsftpd-start.log"
    read -r FTP_HOST FTP_PORT <"$OUT/vsftpd/address"
    if [ "$FTP_PORT" = 21 ]; then
        say "vsftpd (FTP) on $FTP_HOST:21, serving $OUT/vsftpd/root"
        FTP_LINE="Orvane-FTP $FTP_HOST 21 8000 anonymous"
    else
        say "vsftpd could not get port 21; the demo goes on over HTTP only"
        bash "$SUPPORT/vsftpd_stop.sh" "$OUT/vsftpd"
    fi
else
    say "not root: no FTP server (the patcher speaks FTP on port 21 only); the demo goes on over HTTP"
fi
serve() {  # serve DIR: what both servers publish
    rm -rf "$OUT/nginx/www/"* && cp -r "$1"/. "$OUT/nginx/www/"
    chmod -R a+rX "$OUT/nginx/www"
    if [ -n "$FTP_LINE" ]; then
        rm -rf "$OUT/vsftpd/root/"* && cp -r "$1"/. "$OUT/vsftpd/root/"
    fi
}
serve "$OUT/publish-v1"

step "The game directory"
GAME=$OUT/game
mkdir -p "$GAME"
cp -r "$ROOT/resources/skin/FTP" "$GAME/FTP"
{
    [ -n "$FTP_LINE" ] && printf '%s\r\n' "$FTP_LINE"
    printf 'Orvane-Web 127.0.0.1:%s 80 8000 -\r\n' "$HTTP_PORT"
    printf 'end\r\n'
} >"$GAME/isp0.dat"
# The players' settings: only lists signed with the demo's key are taken.
printf '[TRUST]\r\nKEY=%s\r\n' "$(tr -d '\r\n' <"$KEYS/public.key")" >"$GAME/FtpConfig.ini"
# The stand-in game launcher records how it was started.
cat >"$GAME/PlayGate.exe" <<'SH'
#!/bin/sh
printf '%s\n' "started: $0 $*" >>"$(dirname "$0")/launched.txt"
SH
chmod 755 "$GAME/PlayGate.exe"
say "$GAME: the default skin (FTP/), isp0.dat, FtpConfig.ini with [TRUST] KEY, a stand-in launcher PlayGate.exe"
sed 's/\r$//; s/^/    isp0.dat: /' "$GAME/isp0.dat"

# A display the patcher can open: DISPLAY set and the server answering.
has_display() {
    [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ] || return 1
    if [ -n "${DISPLAY:-}" ] && command -v xdpyinfo >/dev/null 2>&1; then
        xdpyinfo >/dev/null 2>&1 || return 1
    fi
}

# run_patcher WHAT SERVER: runs the patcher on $GAME with the server chosen (position in
# isp0.dat), in the window when there is a display, else headless.
run_patcher() {
    local what=$1 server=$2 rc=0
    printf '%s\r\n' "$server" >"$GAME/isp1.dat"
    if has_display; then
        say "in its window on $DISPLAY: it confirms the server, presses update, then start"
        ORVANE_DEMO_AUTORUN=1 "$PATCHER" --dir "$GAME" >"$LOG/$what.log" 2>&1 || rc=$?
    else
        say "no display: headless (orvane --headless --dir $GAME --yes --start)"
        "$PATCHER" --headless --dir "$GAME" --yes --start >"$LOG/$what.log" 2>&1 || rc=$?
    fi
    sed 's/^/    | /' "$LOG/$what.log" | tail -n 15
    say "exit status $rc"
    return "$rc"
}

# compare_with SRC: every file of the published version is installed in $GAME as published.
compare_with() { compare_with_dir "$1" "$GAME"; }
compare_with_dir() {
    local src=$1 game=$2 rel bad=0 total=0
    while IFS= read -r rel; do
        total=$((total + 1))
        if ! cmp -s "$src/$rel" "$game/$rel"; then
            bad=$((bad + 1))
            [ "$bad" -le 5 ] && say "not as published: $rel"
        fi
    done < <(cd "$src" && find . -type f -printf '%P\n' | sort)
    if [ "$bad" -eq 0 ]; then
        say "$game: all $total files are as published in $src"
    else
        say "$game: $bad of $total files are not as published in $src"
    fi
    [ "$bad" -eq 0 ]
}

status=0
FIRST=0  # the first line of isp0.dat: FTP when there is an FTP server
step "Run 1: a fresh install over $([ -n "$FTP_LINE" ] && echo FTP || echo HTTP)"
run_patcher run1 "$FIRST" || status=1
compare_with "$OUT/game-v1" || status=1
[ -f "$GAME/launched.txt" ] && say "the launcher was started: $(tail -n 1 "$GAME/launched.txt")"
cp -r "$GAME" "$OUT/game-after-run1"

step "Publishing version 2: textures/sky.tex changed"
publish "$OUT/game-v2" "$OUT/publish-v2" 2 "$OUT/publish-v1/update3.dat"
serve "$OUT/publish-v2"
grep -a 'sky' "$OUT/publish-v2/update3.dat" | sed 's/\r$//; s/^/    /'

step "Run 2: the changed file over HTTP"
WEB=0
[ -n "$FTP_LINE" ] && WEB=1
run_patcher run2 "$WEB" || status=1
compare_with "$OUT/game-v2" || status=1
say "update2.dat now records:"
grep -a -i 'sky\|AVWSEN' "$GAME/update2.dat" | sed 's/\r$//; s/^/    /'
[ -f "$GAME/launched.txt" ] && say "launches recorded in $GAME/launched.txt: $(wc -l <"$GAME/launched.txt")"

SHOTS=$OUT/screenshots
if command -v Xvfb >/dev/null 2>&1; then
    step "Screenshots on a private Xvfb: version 2 again, from the state after run 1, in the window"
    mkdir -p "$SHOTS"
    rm -rf "$OUT/game-xvfb"
    cp -r "$OUT/game-after-run1" "$OUT/game-xvfb"
    # Over FTP when there is a server, so that the news page of version 2 comes along.
    printf '%s\r\n' "$FIRST" >"$OUT/game-xvfb/isp1.dat"
    rc=0
    ORVANE_DEMO_AUTORUN=1 ORVANE_DEMO_SCREENSHOTS=$SHOTS \
        bash "$ROOT/tests/ui/run_under_xvfb.sh" "$PATCHER" --dir "$OUT/game-xvfb" \
        >"$LOG/xvfb.log" 2>&1 || rc=$?
    [ "$rc" -eq 0 ] || { say "the window under Xvfb ended with status $rc (see $LOG/xvfb.log)"; status=1; }
    for f in "$SHOTS"/*.png; do [ -f "$f" ] && say "$f"; done
    compare_with_dir "$OUT/game-v2" "$OUT/game-xvfb" || status=1
else
    say "Xvfb is not installed: no screenshots"
fi

step "Where everything is"
say "example game, both versions:   $OUT/game-v1, $OUT/game-v2"
say "what was published:            $OUT/publish-v1, $OUT/publish-v2"
say "the patched game directory:    $GAME (update2.dat, launched.txt)"
say "server files and logs:         $OUT/nginx, $OUT/vsftpd, $LOG"
[ -d "$SHOTS" ] && say "screenshots:                   $SHOTS"
stop_servers
say "the servers are stopped"
[ "$status" -eq 0 ] && printf '\nDemo finished: both runs brought the game up to date.\n' ||
    printf '\nDemo finished with problems (see above and %s).\n' "$LOG"
exit "$status"
