#!/usr/bin/env bash
# orvane-tool gunzip: the memory decoder on files; output and messages byte for byte.
source "$(dirname "$0")/lib.bash"

# expect_error STATUS MESSAGE ARGS...: the tool fails with STATUS, that exact stderr, no OUT.
expect_error() {
    local want_status=$1 want_message=$2 status=0
    shift 2
    rm -f out.bin
    "$TOOL" gunzip "$@" > stdout 2> stderr || status=$?
    [ "$status" -eq "$want_status" ] || fail "$*: status $status, expected $want_status"
    printf '%s\n' "$want_message" > expected.err
    cmp -s stderr expected.err || fail "$*: stderr is '$(cat stderr)', expected '$want_message'"
    [ ! -e out.bin ] || fail "$*: output written after a failure"
    [ ! -s stdout ] || fail "$*: unexpected stdout"
}

# Game-like data: text, zero runs and bytes that do not compress.
{
    for i in $(seq 1 400); do printf 'item %d sword shield potion\r\n' "$i"; done
    head -c 70000 /dev/zero
    head -c 50000 /dev/urandom
} > data.bin
printf 'second member\n' > small.txt

# gzip's own files: one member with a name, two members, and the empty file.
gzip -9 -c data.bin > one.gz
{ gzip -c data.bin; gzip -n -c small.txt; } > two.gz
cat data.bin small.txt > two.expected
: > empty.bin

"$TOOL" gunzip one.gz out.bin || fail "one member: status $?"
cmp out.bin data.bin || fail "one member decodes differently"
"$TOOL" gunzip two.gz out.bin || fail "two members: status $?"
cmp out.bin two.expected || fail "two members decode differently"
"$TOOL" gunzip empty.bin out.bin || fail "empty input: status $?"
[ -f out.bin ] && [ ! -s out.bin ] || fail "empty input does not give an empty file"

# Not gzip at all, and plain bytes after the last member: copied unchanged.
printf 'abc' > plain.txt
"$TOOL" gunzip plain.txt out.bin
cmp out.bin plain.txt || fail "plain text is not copied"
{ gzip -n -c small.txt; printf 'trailing plain bytes'; } > trailing.gz
{ cat small.txt; printf 'trailing plain bytes'; } > trailing.expected
"$TOOL" gunzip trailing.gz out.bin
cmp out.bin trailing.expected || fail "trailing plain bytes are not appended"

# Damage: the two texts the player sees.
size=$(stat -c %s one.gz)
head -c $((size - 8)) one.gz > bad-crc.gz
printf '\xde\xad\xbe\xef' >> bad-crc.gz
tail -c 4 one.gz >> bad-crc.gz
expect_error 1 "orvane-tool gunzip: data error" bad-crc.gz out.bin
head -c $((size / 2)) one.gz > cut.gz
expect_error 1 "orvane-tool gunzip: data error" cut.gz out.bin
printf '\x1f' > lone.gz
expect_error 1 "orvane-tool gunzip: data error" lone.gz out.bin
printf '\x1f\x8b\x08' > header.gz
expect_error 1 "orvane-tool gunzip: error zip format" header.gz out.bin
printf '\x1f\x8b\x09\x00\x00\x00\x00\x00\x00\x03' > method9.gz
expect_error 1 "orvane-tool gunzip: error zip format" method9.gz out.bin

# Files and arguments.
expect_error 1 'orvane-tool gunzip: cannot read "missing.gz"' missing.gz out.bin
expect_error 1 'orvane-tool gunzip: cannot write "nodir/out.bin"' one.gz nodir/out.bin
expect_error 2 "usage: orvane-tool gunzip IN OUT" one.gz
echo "gunzip.sh: ok"
