#!/usr/bin/env bash
# orvane-tool pack and list: the container's bytes and the listing, byte for byte.
source "$(dirname "$0")/lib.bash"

# int32 FILE OFFSET: the signed little-endian number at OFFSET.
int32() {
    od -An -t d4 --endian=little -j "$2" -N 4 "$1" | tr -d ' '
}

printf '0123456789' > a.dat
printf 'abc' > b.txt
: > empty.bin
"$TOOL" pack game.pak 'data\a.dat=a.dat' 'b.txt=b.txt' 'sub\dir\empty=empty.bin' || fail "status $?"

# Member bytes first, in order, then the 8989-byte directory.
size=$(stat -c %s game.pak)
[ "$size" -eq $((13 + 8989)) ] || fail "package is $size bytes"
head -c 13 game.pak > members
printf '0123456789abc' > expected
cmp members expected || fail "member bytes differ"
dir=$((size - 8989))
[ "$(int32 game.pak $dir)" = 3 ] || fail "count is $(int32 game.pak $dir)"
record=$((dir + 89))
[ "$(int32 game.pak $record)" = 0 ] && [ "$(int32 game.pak $((record + 4)))" = 10 ] ||
    fail "record 1 offsets"
[ "$(od -An -t u1 -j $((record + 8)) -N 1 game.pak | tr -d ' ')" = 10 ] || fail "record 1 name length"
[ "$(dd if=game.pak bs=1 skip=$((record + 9)) count=10 status=none)" = 'data\a.dat' ] ||
    fail "record 1 name"
[ "$(dd if=game.pak bs=1 skip=$((record + 19)) count=70 status=none | tr -d '\0' | wc -c)" = 0 ] ||
    fail "record 1 name padding is not zero"

"$TOOL" list game.pak > out 2> err || fail "list: status $?"
printf 'data\\a.dat 0 10\nb.txt 10 13\nsub\\dir\\empty 13 13\n' > expected
cmp out expected || fail "listing differs: $(cat out)"
[ ! -s err ] || fail "list: unexpected stderr $(cat err)"

# The package is a program path, backslashes and all, as the patcher's readers take it.
mkdir -p sub
cp game.pak sub/Game.pak
"$TOOL" list 'SUB\game.pak' > out2 2> err || fail "list of a program path: $(cat err)"
cmp out out2 || fail "list of a program path differs"

# One member, one line.
printf 'x' > one
"$TOOL" pack one.pak 'x=one'
"$TOOL" list one.pak > out
printf 'x 0 1\n' > expected
cmp out expected || fail "one-member listing differs"

# expect_error STATUS MESSAGE COMMAND ARGS...
expect_error() {
    expect "$@"
}

# Names the patcher would refuse to write are refused when packing.
expect_error 1 "orvane-tool pack: member name '..\\x' is not a safe name below the game directory" \
    pack bad.pak '..\x=a.dat'
expect_error 1 "orvane-tool pack: member name 'C:\\x' is not a safe name below the game directory" \
    pack bad.pak 'C:\x=a.dat'
long=$(printf 'n%.0s' $(seq 1 81))
expect_error 1 "orvane-tool pack: member name '$long' is longer than 80 bytes" pack bad.pak "$long=a.dat"
expect_error 1 'orvane-tool pack: "a.dat" is not NAME=FILE' pack bad.pak a.dat
expect_error 1 'orvane-tool pack: cannot read "missing": No such file or directory' \
    pack bad.pak 'm=missing'
mkdir -p folder
expect_error 1 'orvane-tool pack: cannot read "folder": Is a directory' pack bad.pak 'm=folder'
# Names the readers would write to one file: the second would replace the first.
expect_error 1 'orvane-tool pack: member name "data\A.DAT" is given twice (as "data\a.dat" too): names match without regard to case' \
    pack bad.pak 'data\a.dat=a.dat' 'b=b.txt' 'data\A.DAT=b.txt'
expect_error 1 'orvane-tool pack: member name "x" is given twice: names match without regard to case' \
    pack bad.pak 'x=a.dat' 'x=a.dat'
expect_error 1 'orvane-tool pack: member name "d/x" is given twice (as "D\X" too): names match without regard to case' \
    pack bad.pak 'D\X=a.dat' 'd/x=a.dat'
[ ! -e bad.pak ] || fail "a refused package was left behind"
expect_error 1 'orvane-tool pack: cannot write "folder": Is a directory' pack folder 'x=a.dat'
expect_error 1 'orvane-tool pack: cannot write "nodir/x.pak": No such file or directory' \
    pack nodir/x.pak 'x=a.dat'
# A failed pack leaves an old package as it was.
cp one.pak old.pak
expect_error 1 'orvane-tool pack: cannot read "missing": No such file or directory' \
    pack one.pak 'a=a.dat' 'm=missing'
cmp one.pak old.pak || fail "a failed pack changed the old package"
no_leftovers
expect_error 2 "$(usage_error pack 'OUT NAME=FILE...')" pack bad.pak
expect_error 1 'orvane-tool list: cannot read "missing.pak": No such file or directory' \
    list missing.pak
head -c 8988 /dev/zero > short.pak
expect_error 1 'orvane-tool list: Broken package (shorter than its 8989-byte directory): short.pak' \
    list short.pak
echo "pack.sh: ok"
