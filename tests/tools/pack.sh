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

# One member, one line.
printf 'x' > one
"$TOOL" pack one.pak 'x=one'
"$TOOL" list one.pak > out
printf 'x 0 1\n' > expected
cmp out expected || fail "one-member listing differs"

# expect_error STATUS MESSAGE COMMAND ARGS...
expect_error() {
    local want_status=$1 want_message=$2 status=0
    shift 2
    "$TOOL" "$@" > stdout 2> stderr || status=$?
    [ "$status" -eq "$want_status" ] || fail "$*: status $status, expected $want_status"
    printf '%s\n' "$want_message" > expected.err
    cmp -s stderr expected.err || fail "$*: stderr is '$(cat stderr)', expected '$want_message'"
}

# Names the patcher would refuse to write are refused when packing.
expect_error 1 "orvane-tool pack: member name '..\\x' is not a safe name below the game directory" \
    pack bad.pak '..\x=a.dat'
expect_error 1 "orvane-tool pack: member name 'C:\\x' is not a safe name below the game directory" \
    pack bad.pak 'C:\x=a.dat'
long=$(printf 'n%.0s' $(seq 1 81))
expect_error 1 "orvane-tool pack: member name '$long' is longer than 80 bytes" pack bad.pak "$long=a.dat"
expect_error 1 'orvane-tool pack: "a.dat" is not NAME=FILE' pack bad.pak a.dat
expect_error 1 'orvane-tool pack: cannot read "missing"' pack bad.pak 'm=missing'
[ ! -e bad.pak ] || fail "a refused package was left behind"
expect_error 2 'usage: orvane-tool pack OUT NAME=FILE...' pack bad.pak
expect_error 1 'orvane-tool list: Can'"'"'t open package: missing.pak' list missing.pak
head -c 8988 /dev/zero > short.pak
expect_error 1 'orvane-tool list: Broken package (shorter than its 8989-byte directory): short.pak' \
    list short.pak
echo "pack.sh: ok"
