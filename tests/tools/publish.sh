#!/usr/bin/env bash
# orvane-tool publish: the served files and update3.dat, byte for byte; determinism; versions
# against a previous list; plain files; packages; the launcher; the news page; code pages.
source "$(dirname "$0")/lib.bash"

# line_of LOCAL: the update3.dat line (without CR) whose local name is LOCAL.
line_of() {
    NAME=$1 awk '$3 == ENVIRON["NAME"]' < <(tr -d '\r' < out/update3.dat)
}
# field N LOCAL: field N of that line.
field() {
    line_of "$2" | awk -v n="$1" '{ print $n }'
}
sha() {
    sha256sum "$1" | cut -d' ' -f1
}

mkdir -p src/data/sub src/maps/town
printf 'hello\r\n' > src/readme.txt
head -c 200000 /dev/zero | tr '\0' 'z' > src/data/big.dat
head -c 3000 /dev/urandom > src/data/sub/noise.bin
: > src/data/empty.dat
printf 'launcher %.0s' $(seq 1 200) > src/playgate.EXE
printf 'map one' > src/maps/a.map
printf 'map two' > src/maps/town/b.map
printf '<html>news</html>' > news.htm

"$TOOL" publish src out --package maps --bulletin news.htm > summary 2> err || fail "status $?: $(cat err)"
# Into an empty OUT without --previous: one note, that the versions start anew.
[ "$(wc -l <err)" = 1 ] && grep -q '^orvane-tool publish: note: no earlier update3.dat in "out" and no --previous: versions start anew at 0000000001;' err ||
    fail "unexpected stderr: $(cat err)"
grep -qx 'published 6 files: 6 new, 0 changed, 0 unchanged, 0 removed; [0-9]* bytes served, [0-9]* of them new or changed; version 0000000001' summary ||
    fail "summary: $(cat summary)"

# The list: a header, then TYPE REMOTE LOCAL VERSION SIZE sha256=SERVED
# installed-sha256=INSTALLED, CR LF after every line,
# lines in the order of their local names.
# The header carries the news page's digest, so a signature covers the page too.
[ "$(head -n 1 out/update3.dat)" = "orvane-publish highest=0000000001 bulletin-sha256=$(sha news.htm)"$'\r' ] ||
    fail "header: $(head -n 1 out/update3.dat)"
[ "$(wc -l < out/update3.dat)" = 7 ] || fail "line count $(wc -l < out/update3.dat)"
[ "$(tr -cd '\r' < out/update3.dat | wc -c)" = 7 ] || fail "not every line ends with CR LF"
[ "$(tail -c 2 out/update3.dat | od -An -c | tr -d ' ')" = '\r\n' ] || fail "last line end"
cat > expected <<'EOF'
E PlayGate.exe.tmp.gz PlayGate.exe.tmp
O data+big.dat.gz data\big.dat
O data+empty.dat data\empty.dat
O data+sub+noise.bin data\sub\noise.bin
C maps+__package1.pak.gz maps\__package1.pak
O readme.txt readme.txt
EOF
sed -i 's/^O data+big.dat.gz/E data+big.dat.gz/' expected
tr -d '\r' < out/update3.dat | tail -n +2 | cut -d' ' -f1-3 > got
cmp -s got expected || fail "list differs: $(cat got)"
# Every served file is listed with its size and digest as served.
served_total=0
while read -r type remote local version size served installed; do
    [ "$version" = 0000000001 ] || fail "$local: version $version"
    [ -f "out/$remote" ] || fail "$remote is listed but not served"
    [ "$(stat -c %s "out/$remote")" = "$size" ] || fail "$remote: size field $size"
    [ "$served" = "sha256=$(sha "out/$remote")" ] || fail "$remote: served digest $served"
    [ "${installed#installed-sha256=}" != "$installed" ] || fail "$remote: field 7 $installed"
    served_total=$((served_total + size))
done < <(tr -d '\r' < out/update3.dat | tail -n +2)
grep -q "; $served_total bytes served" summary || fail "bytes served is not $served_total: $(cat summary)"
[ "$(ls out | wc -l)" = 8 ] || fail "out holds more than the listed files: $(ls out)"

# Compressed files are single gzip members without time stamp or name, that any gunzip reads.
[ "$(od -An -tx1 -N 10 out/data+big.dat.gz | tr -d ' ')" = 1f8b08000000000002ff ] ||
    fail "gzip header $(od -An -tx1 -N 10 out/data+big.dat.gz)"
gzip -dc < out/data+big.dat.gz | cmp -s - src/data/big.dat || fail "big.dat does not gunzip to itself"
[ "$(field 7 'data\big.dat')" = "installed-sha256=$(sha src/data/big.dat)" ] || fail "big.dat digest"
[ "$(field 7 'data\sub\noise.bin')" = "installed-sha256=$(sha src/data/sub/noise.bin)" ] ||
    fail "noise.bin digest"
"$TOOL" gunzip out/PlayGate.exe.tmp.gz launcher && cmp -s launcher src/playgate.EXE ||
    fail "the launcher does not gunzip to itself"
# Files that compression does not shrink are served as they are.
cmp -s out/data+sub+noise.bin src/data/sub/noise.bin || fail "noise.bin is not served plain"
cmp -s out/data+empty.dat src/data/empty.dat || fail "empty.dat is not served plain"
cmp -s out/bulletin.htm news.htm || fail "bulletin.htm is not the news page"
# The package holds both maps under their names in the game directory.
"$TOOL" gunzip out/maps+__package1.pak.gz package
"$TOOL" list package > members
printf 'maps\\a.map 0 7\nmaps\\town\\b.map 7 14\n' > expected
cmp -s members expected || fail "package members: $(cat members)"
mkdir game
"$TOOL" unpack package game
cmp -s game/maps/a.map src/maps/a.map && cmp -s game/maps/town/b.map src/maps/town/b.map ||
    fail "unpacked maps differ"
[ "$(field 7 'maps\__package1.pak')" = "installed-sha256=$(sha package)" ] || fail "package digest"
# Each member's digest as installed, in the package's order, after the line's own fields;
# no other line has any.
[ "$(line_of 'maps\__package1.pak' | tr ' ' '\n' | grep '^member-sha256=')" = "member-sha256=$(sha src/maps/a.map):maps\a.map
member-sha256=$(sha src/maps/town/b.map):maps\town\b.map" ] || fail "package members: $(line_of 'maps\__package1.pak')"
[ "$(grep -c 'member-sha256=' out/update3.dat)" = 1 ] || fail "member fields outside the package line"

# The same build gives the same bytes, into a new folder and into the folder it replaces.
"$TOOL" publish src again --package maps --bulletin news.htm > /dev/null
diff -r out again > /dev/null || fail "a second publication differs"
"$TOOL" publish src out --package maps --bulletin news.htm --previous out/update3.dat > summary
diff -r out again > /dev/null || fail "republishing unchanged files changed the output"
grep -q '^published 6 files: 0 new, 0 changed, 6 unchanged, 0 removed;' summary || fail "$(cat summary)"
ls -a | grep -q '^\.out\.' && fail "a work folder was left beside out"
# A signature of the earlier list may be in OUT; the new list is not signed by it.
printf 'signature' > out/update3.sig
"$TOOL" publish src out --package maps --bulletin news.htm > /dev/null || fail "update3.sig in OUT"
[ ! -e out/update3.sig ] || fail "the old signature stays beside the new list"

# Changed (same size, one byte), new and removed files against the previous list.
cp -r out first
printf 'hellO\r\n' > src/readme.txt
printf 'new' > src/data/new.txt
rm src/data/sub/noise.bin
printf 'map 2!2' > src/maps/town/b.map
"$TOOL" publish src out --package maps --previous first/update3.dat > summary
grep -q '^published 6 files: 1 new, 2 changed, 3 unchanged, 1 removed;' summary || fail "$(cat summary)"
grep -q '; version 0000000002; 1 removed file listed for players to delete$' summary ||
    fail "$(cat summary)"
head -n 1 out/update3.dat | tr -d '\r' | grep -q ' removed-sha256=[0-9a-f]\{64\}:data\\sub\\noise\.bin$' ||
    fail "the header does not name the removed file: $(head -n 1 out/update3.dat)"
for name in readme.txt 'data\new.txt' 'maps\__package1.pak'; do
    [ "$(field 4 "$name")" = 0000000002 ] || fail "$name: version $(field 4 "$name")"
done
for name in PlayGate.exe.tmp 'data\big.dat' 'data\empty.dat'; do
    [ "$(field 4 "$name")" = 0000000001 ] || fail "$name: version $(field 4 "$name")"
done
[ -z "$(line_of 'data\sub\noise.bin')" ] || fail "a removed file is still listed"
[ ! -e out/data+sub+noise.bin ] || fail "a removed file is still served"
[ ! -e out/bulletin.htm ] || fail "the news page stays although none was given"
# The highest version given stays in the header: removing the only file that carried it
# does not let a later version fall back to it, which players who have it would not take.
mkdir hw
printf 'a' > hw/a.txt
printf 'b1' > hw/b.txt
"$TOOL" publish hw hwout > /dev/null
printf 'b2' > hw/b.txt
"$TOOL" publish hw hwout --previous hwout/update3.dat > /dev/null
rm hw/b.txt
"$TOOL" publish hw hwout --previous hwout/update3.dat > /dev/null
b2=$(printf 'b2' | sha256sum | cut -c1-64)
[ "$(head -n 1 hwout/update3.dat)" = "orvane-publish highest=0000000002 removed-sha256=$b2:b.txt"$'\r' ] ||
    fail "header after removal: $(head -n 1 hwout/update3.dat)"
printf 'b3' > hw/b.txt
"$TOOL" publish hw hwout --previous hwout/update3.dat > /dev/null
[ "$(tr -d '\r' < hwout/update3.dat | awk '$3 == "b.txt" { print $4 }')" = 0000000003 ] ||
    fail "a file added again: $(cat hwout/update3.dat)"
head -n 1 hwout/update3.dat | grep -q 'removed-sha256=' && fail "a file added again is still removed"
# The header's own fields count also after those of a signed list's header.
printf 'ORVANE-LIST serial=3 expires=2030-01-01T00:00:00Z orvane-publish highest=0000000009\r\n' > signed.dat
# Without --sign after a signed list: refused, unless --unsigned; the serial is carried on.
status=0
"$TOOL" publish hw hwsigned --previous signed.dat > /dev/null 2> err || status=$?
[ "$status" = 1 ] && grep -qF 'is signed; players whose FtpConfig.ini has [TRUST] KEY refuse an unsigned list' err &&
    [ ! -e hwsigned ] || fail "unsigned over signed: status $status, $(cat err)"
"$TOOL" publish hw hwsigned --previous signed.dat --unsigned > /dev/null
[ "$(tr -d '\r' < hwsigned/update3.dat | awk '$3 == "b.txt" { print $4 }')" = 0000000010 ] ||
    fail "after a signed header: $(cat hwsigned/update3.dat)"
[ "$(head -n 1 hwsigned/update3.dat)" = $'orvane-publish highest=0000000010 highest-serial=3\r' ] ||
    fail "the serial is not carried on: $(head -n 1 hwsigned/update3.dat)"
# Without --previous, the list already in OUT is the previous list.
printf 'b4' > hw/b.txt
"$TOOL" publish hw hwout > summary
[ "$(head -n 1 summary | tr '\\' /)" = 'compared with "hwout/update3.dat"' ] || fail "$(cat summary)"
grep -q '^published 2 files: 0 new, 1 changed, 1 unchanged, 0 removed;' summary || fail "$(cat summary)"
[ "$(tr -d '\r' < hwout/update3.dat | awk '$3 == "b.txt" { print $4 }')" = 0000000004 ] ||
    fail "republished into OUT: $(cat hwout/update3.dat)"

"$TOOL" publish src out --package maps --previous out/update3.dat --version-base 20261221 > summary
grep -q ' 0 new, 0 changed, 6 unchanged' summary || fail "$(cat summary)"
printf 'again' > src/data/new.txt
"$TOOL" publish src out --package maps --previous out/update3.dat --version-base 20261221 > /dev/null
[ "$(field 4 readme.txt)" = 0000000002 ] || fail "an unchanged file took the base"
[ "$(field 4 'data\new.txt')" = 2026122101 ] || fail "version with a base: $(field 4 'data\new.txt')"
printf 'again!' > src/data/new.txt
"$TOOL" publish src out --package maps --previous out/update3.dat --version-base 20261221 > /dev/null
[ "$(field 4 'data\new.txt')" = 2026122102 ] || fail "second version of the day: $(field 4 'data\new.txt')"

# --plain: matching files are served as they are, whatever compression would do.
"$TOOL" publish src plain --plain '*.txt' --plain 'data/*.dat' > /dev/null
[ "$(tr -d '\r' < plain/update3.dat | awk '$3 == "data\\big.dat" { print $1, $2 }')" = 'O data+big.dat' ] ||
    fail "--plain data/*.dat"
cmp -s plain/readme.txt src/readme.txt || fail "--plain *.txt"
[ "$(tr -d '\r' < plain/update3.dat | awk '$3 == "PlayGate.exe.tmp" { print $1 }')" = E ] ||
    fail "--plain touched the launcher"

# A folder of more than 100 files fills packages of 100 members each.
mkdir -p many/sounds
for i in $(seq -w 1 150); do printf 'sound %s' "$i" > "many/sounds/s$i.wav"; done
"$TOOL" publish many manyout --package sounds > /dev/null
[ "$(tr -d '\r' < manyout/update3.dat | tail -n +2 | cut -d' ' -f1-3)" = "$(printf 'C sounds+__package1.pak.gz sounds\\__package1.pak\nC sounds+__package2.pak.gz sounds\\__package2.pak')" ] ||
    fail "packages: $(cat manyout/update3.dat)"
"$TOOL" gunzip manyout/sounds+__package2.pak.gz p2
"$TOOL" list p2 > members
[ "$(wc -l < members)" = 50 ] && [ "$(head -n 1 members | cut -d' ' -f1)" = 'sounds\s101.wav' ] ||
    fail "second package: $(head -n 2 members)"

# Packages stay within what the players' patcher decodes in memory over HTTP ([LIMITS]
# MAXFILEMB, 1 MiB here); a file too large for one is published on its own, and a file the
# patcher would need a higher limit for is named.
mkdir -p limits/maps
for n in 1 2 3; do head -c 600000 /dev/zero > "limits/maps/m$n.map"; done
head -c 1500000 /dev/zero > limits/maps/huge.map
head -c 1500000 /dev/zero > limits/movie.bik
printf '[LIMITS]\r\nMAXFILEMB=1\r\n' > limits.ini
"$TOOL" publish limits limitsout --package maps --config limits.ini > /dev/null 2> err.raw
tr '\\' / < err.raw > err  # Windows names paths with backslashes
[ "$(tr -d '\r' < limitsout/update3.dat | tail -n +2 | cut -d' ' -f1,3)" = "$(printf 'C maps\\__package1.pak\nC maps\\__package2.pak\nC maps\\__package3.pak\nE maps\\huge.map\nE movie.bik')" ] ||
    fail "packages within the limit: $(cat limitsout/update3.dat)"
grep -q '^orvane-tool publish: note: "limits/maps/huge.map" is published on its own: with 1500000 bytes it is too large for a package$' err ||
    fail "no note for huge.map: $(cat err)"
grep -q 'note: "limits/movie.bik" has 1500000 bytes: players who patch over HTTP need \[LIMITS\] MAXFILEMB=2 or more' err ||
    fail "no note for movie.bik: $(cat err)"

# Names in the players' code page: Big5 by default, GBK or Western on request.
mkdir -p cp/中文
printf 'x' > cp/中文/說明.txt
"$TOOL" publish cp cpout > /dev/null
[ "$(tr -d '\r' < cpout/update3.dat | tail -n 1 | cut -d' ' -f3 | iconv -f BIG5 -t UTF-8)" = '中文\說明.txt' ] ||
    fail "Big5 local name"
[ "$(tr -d '\r' < cpout/update3.dat | tail -n 1 | cut -d' ' -f2)" = '~A4~A4~A4~E5+~BB~A1~A9~FA.txt' ] ||
    fail "served name of a Big5 name: $(tail -n 1 cpout/update3.dat)"
"$TOOL" publish cp cpout --codepage 936 > /dev/null
[ "$(tr -d '\r' < cpout/update3.dat | tail -n 1 | cut -d' ' -f3 | iconv -f GBK -t UTF-8)" = '中文\說明.txt' ] ||
    fail "GBK local name"
# The players' settings file says which code page their patcher uses.
printf '[FILES]\r\nCODEPAGE=936\r\n' > FtpConfig.ini
"$TOOL" publish cp cpout --config FtpConfig.ini > /dev/null
[ "$(tr -d '\r' < cpout/update3.dat | tail -n 1 | cut -d' ' -f3 | iconv -f GBK -t UTF-8)" = '中文\說明.txt' ] ||
    fail "code page from FtpConfig.ini"
status=0
"$TOOL" publish cp cpout --codepage 1252 > /dev/null 2> err || status=$?
[ "$status" = 1 ] && grep -q '中文": the name cannot be written in code page 1252' err ||
    fail "code page 1252: status $status, $(cat err)"

echo "publish.sh: ok"
