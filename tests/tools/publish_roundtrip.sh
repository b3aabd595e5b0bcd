#!/usr/bin/env bash
# A publication served by nginx and by vsftpd (Big5 names among its files), patched into empty game directories by the
# headless patcher: the game directory ends up equal to the build, byte for byte. After
# changes and a republication against the previous list, the next patch fetches only the
# new and changed files (the served folder then holds nothing else).
support=$(cd "$(dirname "$0")/../support" && pwd)
source "$(dirname "$0")/lib.bash"
patcher=$(dirname "$TOOL")/orvane
if [ ! -x "$patcher" ] || head -c 2 "$TOOL" | grep -q '#!'; then
    echo "publish_roundtrip.sh: skipped, no native patcher beside the tool"
    exit 0
fi

servers=()
stop_servers() {
    for server in "${servers[@]}"; do
        bash "$support/${server%%:*}_stop.sh" "${server#*:}"
    done
}
trap stop_servers EXIT

bash "$support/nginx_start.sh" "$DIR/nginx" 0 > /dev/null
servers+=("nginx:$DIR/nginx")
http_port=$(cat nginx/port)
ftp=0
if [ "$(id -u)" = 0 ]; then
    # Port 21 makes a server line FTP, and only root may listen on it.
    bash "$support/vsftpd_start.sh" "$DIR/ftp" > /dev/null
    servers+=("vsftpd:$DIR/ftp")
    read -r ftp_host ftp_port < ftp/address
    [ "$ftp_port" = 21 ] && ftp=1
fi
[ "$ftp" = 1 ] || echo "publish_roundtrip.sh: FTP part skipped, port 21 needs root"

# serve FOLDER: puts a publication in both servers' folders, replacing what was there.
serve() {
    rm -rf nginx/www/* && cp -r "$1"/. nginx/www/ && chmod -R a+rX nginx/www
    if [ "$ftp" = 1 ]; then
        rm -rf ftp/root/* && cp -r "$1"/. ftp/root/ && chmod -R a+rX ftp/root
    fi
}
# game NAME LINE: an empty game directory whose only server is LINE.
game() {
    mkdir -p "$1"
    printf '%s\r\nend\r\n' "$2" > "$1/isp0.dat"
}
# patch NAME [--start]: the headless patcher brings the game directory up to date.
patch() {
    "$patcher" --headless --dir "$@" --yes > "$1.log" 2>&1 || fail "patching $1: status $? $(cat "$1.log")"
}
# same_as_build NAME EXTRA...: the game directory holds the build and, besides it, only
# the patcher's own files named (and the server list).
same_as_build() {
    local name=$1 extra
    shift
    rm -rf compare && cp -r "$name" compare
    for extra in isp0.dat update2.dat "$@"; do
        [ -f "compare/$extra" ] || fail "$name: no $extra"
        rm "compare/$extra"
    done
    diff -r src compare > diff.log || fail "$name differs from the build: $(cat diff.log)"
}

mkdir -p src/data/sub src/maps/town src/中文
printf 'readme\r\n' > src/readme.txt
head -c 300000 /dev/zero | tr '\0' 'w' > src/data/world.dat
head -c 5000 /dev/urandom > src/data/sub/noise.bin
: > src/data/empty.dat
printf 'keep %.0s' $(seq 1 100) > src/data/keep.dat
printf 'launcher %.0s' $(seq 1 300) > src/PlayGate.exe
printf 'map a' > src/maps/a.map
printf 'map b' > src/maps/town/b.map
printf 'zh' > src/中文/說明.txt
printf 'zh map' > src/maps/town/地圖.map
# 功 is A5 5C in Big5: its second byte is a backslash.
printf 'feature' > src/功能.dat
printf 'feature map' > src/maps/功能.map
printf '<html>news</html>' > news.htm

"$TOOL" publish src first --package maps --plain '*.txt' --bulletin news.htm > /dev/null
serve first

game web "Web 127.0.0.1:$http_port 80 5000 -"
# The launcher arrives as PlayGate.exe.tmp and is put in place when the game is started
# (the build's launcher here is no program, so the start itself does nothing).
patch web --start
[ ! -e web/PlayGate.exe.tmp ] || fail "the new launcher was not put in place"
same_as_build web
[ "$(head -n 1 web/update2.dat)" = $'AVWSEN\r' ] || fail "update2.dat header"
if [ "$ftp" = 1 ]; then
    game ftpgame "Ftp $ftp_host 21 5000 anonymous"
    patch ftpgame --start
    cmp -s ftpgame/update3.dat first/update3.dat || fail "the cached update3.dat differs"
    cmp -s ftpgame/bulletin.htm news.htm || fail "bulletin.htm over FTP"
    same_as_build ftpgame update3.dat bulletin.htm
fi

# Change a file (same size), add one, remove one, change a package member, and publish
# against the previous list.
printf 'README\r\n' > src/readme.txt
printf 'new' > src/data/sub/new.dat
rm src/data/sub/noise.bin
printf 'map B' > src/maps/town/b.map
"$TOOL" publish src second --package maps --plain '*.txt' --bulletin news.htm \
    --previous first/update3.dat > summary
grep -q ' 1 new, 2 changed, 6 unchanged, 1 removed;' summary || fail "$(cat summary)"
# Serve only what a player of the first publication must fetch: a patcher that asked for
# anything else would fail.
while read -r type remote local version size digest; do
    if grep -qF " $local $version " first/update3.dat; then
        rm "second/$remote"
    fi
done < <(tr -d '\r' < second/update3.dat | tail -n +2)
[ "$(ls second | wc -l)" = 5 ] || fail "served for the second patch: $(ls second)"
serve second

patch web
[ "$(grep -c ': updated$' web.log)" = 3 ] || fail "second patch: $(cat web.log)"
# The removed file held the bytes last published: the patcher deleted it and said so.
[ ! -e web/data/sub/noise.bin ] || fail "the removed file is still in the game directory"
grep -qF 'data\sub\noise.bin: removed, the game no longer uses it' web.log ||
    fail "the removal was not said: $(cat web.log)"
same_as_build web
if [ "$ftp" = 1 ]; then
    patch ftpgame
    [ ! -e ftpgame/data/sub/noise.bin ] || fail "the removed file is still in the FTP game"
    cmp -s ftpgame/update3.dat second/update3.dat || fail "the cached update3.dat after the change"
    same_as_build ftpgame update3.dat bulletin.htm
fi
echo "publish_roundtrip.sh: ok"
