#!/usr/bin/env bash
# The news page over FTP under a signed list: the page published with the list is put in
# place; one changed on the server after signing is dropped and the page before it stays on
# disk; a page the signed list does not vouch for is dropped under a key and taken without
# one. No bulletin.htm.part is ever left behind.
source "$(dirname "$0")/lib.bash"
need_ftp

keygen publisher
mkdir src
printf 'map data %.0s' $(seq 1 300) >src/map.dat
printf '<html><body>Patch notes for this week</body></html>\r\n' >news.htm
"$TOOL" publish src out --bulletin news.htm --sign publisher.secret >/dev/null
root=$(ftp_root 1)
cp out/* "$root/"
chmod -R a+rX "$root"

new_game game "$(ftp_line 1 Signed)"
trust_game game publisher
patch game
expect_status 0
expect_same game/bulletin.htm news.htm
[ -z "$(find game -name '*.part')" ] || fail "a temporary download was left behind"

# Changed on the server after the list was signed.
printf '<html><body>Click here for free gold</body></html>\r\n' >"$root/bulletin.htm"
patch game
expect_status 0
expect_same game/bulletin.htm news.htm
[ ! -e game/bulletin.htm.part ] || fail "the refused page was left behind"

# Published without --bulletin: the signed list vouches for no page.
"$TOOL" publish src out2 --sign publisher.secret >/dev/null
find "$root" -mindepth 1 -delete
cp out2/* "$root/"
printf '<html><body>Unsigned page</body></html>\r\n' >"$root/bulletin.htm"
chmod -R a+rX "$root"
new_game fresh "$(ftp_line 1 Signed)"
trust_game fresh publisher
patch fresh
expect_status 0
[ ! -e fresh/bulletin.htm ] && [ ! -e fresh/bulletin.htm.part ] ||
    fail "a page the signed list does not vouch for was kept"
# Without a key the page is taken as it always was.
new_game nokey "$(ftp_line 1 Signed)"
patch nokey
expect_status 0
expect_same nokey/bulletin.htm "$root/bulletin.htm"
