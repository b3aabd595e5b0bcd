#!/usr/bin/env bash
# orvane-tool gunzip: the memory decoder on files; output and messages byte for byte.
source "$(dirname "$0")/lib.bash"

# expect_error STATUS MESSAGE ARGS...: the tool fails with STATUS and that exact stderr, and
# an OUT that was there is left as it was.
expect_error() {
    local want_status=$1 want_message=$2
    shift 2
    printf 'old' > out.bin
    expect "$want_status" "$want_message" gunzip "$@"
    [ "$(cat out.bin)" = old ] || fail "$*: the old output was changed by a failure"
    [ ! -s stdout ] || fail "$*: unexpected stdout"
    no_leftovers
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

# Damage: the two texts the player sees, after the file's name.
size=$(stat -c %s one.gz)
head -c $((size - 8)) one.gz > bad-crc.gz
printf '\xde\xad\xbe\xef' >> bad-crc.gz
tail -c 4 one.gz >> bad-crc.gz
head -c $((size / 2)) one.gz > cut.gz
printf '\x1f' > lone.gz
printf '\x1f\x8b\x08' > header.gz
printf '\x1f\x8b\x09\x00\x00\x00\x00\x00\x00\x03' > method9.gz
for row in bad-crc.gz:'data error' cut.gz:'data error' lone.gz:'data error' \
    header.gz:'error zip format' method9.gz:'error zip format'; do
    file=${row%%:*}
    expect_error 1 "orvane-tool gunzip: cannot decode \"$file\": ${row#*:}" "$file" out.bin
done

# Files and arguments: the file and the system's reason.
mkdir -p folder
expect_error 1 'orvane-tool gunzip: cannot read "missing.gz": No such file or directory' \
    missing.gz out.bin
expect_error 1 'orvane-tool gunzip: cannot read "folder": Is a directory' folder out.bin
expect 1 'orvane-tool gunzip: cannot write "nodir/out.bin": No such file or directory' \
    gunzip one.gz nodir/out.bin
expect 1 'orvane-tool gunzip: cannot write "folder": Is a directory' gunzip one.gz folder
# A file on the way where a folder should be.
expect_error 1 'orvane-tool gunzip: cannot read "plain.txt/a/b.gz": Not a directory' \
    plain.txt/a/b.gz out.bin
expect 1 'orvane-tool gunzip: cannot write "plain.txt/out.bin": Not a directory' \
    gunzip one.gz plain.txt/out.bin
expect 1 'orvane-tool gunzip: cannot write "plain.txt/a/out.bin": Not a directory' \
    gunzip one.gz plain.txt/a/out.bin
no_leftovers
expect_error 2 "$(usage_error gunzip 'IN OUT')" one.gz
echo "gunzip.sh: ok"
