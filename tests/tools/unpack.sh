#!/usr/bin/env bash
# orvane-tool unpack: the file form below a directory, with hostile packages.
source "$(dirname "$0")/lib.bash"

# le32 N: four bytes, little-endian.
le32() {
    local n=$(( $1 & 0xFFFFFFFF ))
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((n & 255)) $((n >> 8 & 255)) $((n >> 16 & 255)) $((n >> 24 & 255)))"
}

# record START END NAME: one 89-byte directory record.
record() {
    le32 "$1"
    le32 "$2"
    printf "$(printf '\\x%02x' ${#3})"
    printf '%s' "$3"
    head -c $((80 - ${#3})) /dev/zero
}

# raw_package FILE COUNT DATA RECORD...: DATA, then a directory with the given records.
raw_package() {
    local file=$1 count=$2 data=$3 n=0
    shift 3
    {
        printf '%s' "$data"
        le32 "$count"
        head -c 85 /dev/zero
        while [ $# -gt 0 ]; do
            record "$1" "$2" "$3"
            shift 3
            n=$((n + 1))
        done
        head -c $(((100 - n) * 89)) /dev/zero
    } > "$file"
}

printf '0123456789' > a.dat
printf 'abc' > b.txt
"$TOOL" pack game.pak 'data\a.dat=a.dat' 'b.txt=b.txt'

mkdir -p game/Data
printf 'an older and longer file' > game/Data/A.DAT
"$TOOL" unpack game.pak game > out 2> err || fail "status $?"
[ ! -s out ] && [ ! -s err ] || fail "unexpected output: $(cat out err)"
cmp game/Data/A.DAT a.dat || fail "existing file (other case) not replaced"
cmp game/b.txt b.txt || fail "b.txt differs"
[ "$(find game -type f | sort | tr '\n' ' ')" = 'game/Data/A.DAT game/b.txt ' ] ||
    fail "unexpected files: $(find game -type f)"

# Hostile names are skipped; only the safe member is written, nothing lands outside.
mkdir -p deep/er/game
raw_package evil.pak 4 'EVILok' 0 4 '..\..\escaped' 0 4 '/abs' 0 4 'C:\drive' 4 6 'safe.txt'
"$TOOL" unpack evil.pak deep/er/game 2> err || fail "hostile package: status $?"
printf '%s\n' 'orvane-tool unpack: warning: skipped member 1 "..\..\escaped": unsafe name' \
    'orvane-tool unpack: warning: skipped member 2 "/abs": unsafe name' \
    'orvane-tool unpack: warning: skipped member 3 "C:\drive": unsafe name' > expected
cmp err expected || fail "hostile package: stderr '$(cat err)'"
[ "$(find deep -type f | tr '\n' ' ')" = 'deep/er/game/safe.txt ' ] ||
    fail "hostile package wrote: $(find deep -type f)"
printf 'ok' > expected
cmp deep/er/game/safe.txt expected || fail "safe member differs"
"$TOOL" list evil.pak > out
printf '%s\n' '..\..\escaped 0 4 (skipped: unsafe name)' \
    '/abs 0 4 (skipped: unsafe name)' \
    'C:\drive 0 4 (skipped: unsafe name)' 'safe.txt 4 6' > expected
cmp out expected || fail "listing of the hostile package differs: $(cat out)"

# An end offset beyond the package keeps the bytes that are there.
raw_package long.pak 1 'xyz' 1 1000000 'm'
mkdir long
"$TOOL" unpack long.pak long
[ "$(stat -c %s long/m)" -eq $((2 + 8989)) ] || fail "member beyond the end: $(stat -c %s long/m) bytes"

# More than 100 members: the first 100 are written, then the range error.
raw_package many.pak 101 'x' 0 1 'first'
mkdir many
status=0
"$TOOL" unpack many.pak many 2> err || status=$?
[ "$status" -eq 1 ] || fail "count 101: status $status"
printf 'orvane-tool unpack: Range check error: the package lists 101 members, at most 100 fit\n' > expected
cmp err expected || fail "count 101: stderr '$(cat err)'"
cmp many/first <(printf 'x') || fail "count 101: first member not written"

# A member that cannot be written is named with the reason; the others are written, and
# the status says so.
mkdir -p blocked/b.txt
status=0
"$TOOL" unpack game.pak blocked 2> err || status=$?
[ "$status" -eq 1 ] || fail "blocked member: status $status"
# The folder's own separator follows: / here, \ on Windows.
grep -qxE 'orvane-tool unpack: cannot write member "b\.txt" to "blocked[/\]b\.txt": Is a directory' err &&
    [ "$(wc -l < err)" -eq 1 ] || fail "blocked member: stderr '$(cat err)'"
cmp blocked/data/a.dat a.dat || fail "blocked member: the other member was not written"

# Control bytes in member names are printed escaped, in the listing and the warnings; a
# name too long for its field is skipped with its length.
raw_package ctrl.pak 2 'abcd' 0 2 $'e\x1b[2Jvil\\..\\..\\x' 2 4 'ok.txt'
mkdir ctrl
expect 0 'orvane-tool unpack: warning: skipped member 1 "e\x1B[2Jvil\..\..\x": unsafe name' \
    unpack ctrl.pak ctrl
"$TOOL" list ctrl.pak > out
printf '%s\n' 'e\x1B[2Jvil\..\..\x 0 2 (skipped: unsafe name)' 'ok.txt 2 4' > expected
cmp out expected || fail "listing with control bytes: $(cat out)"

# Packages and directories that are not there.
expect 1 'orvane-tool unpack: cannot read "missing.pak": No such file or directory' \
    unpack missing.pak game

# A missing target folder is created, with the folders above it.
"$TOOL" unpack game.pak new/game/dir 2> err || fail "missing folder: status $? $(cat err)"
cmp new/game/dir/b.txt b.txt || fail "missing folder: b.txt not written below it"
printf 'x' > plainfile
for target in plainfile plainfile/game plainfile/game/deeper; do
    expect 1 "orvane-tool unpack: cannot create the folder \"$target\": Not a directory" \
        unpack game.pak "$target"
done
echo "unpack.sh: ok"
