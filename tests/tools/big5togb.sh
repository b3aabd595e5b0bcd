#!/usr/bin/env bash
# orvane-tool big5togb: stdin to stdout, byte for byte.
set -euo pipefail
TOOL=$1
SCRATCH=$2
rm -rf "$SCRATCH" && mkdir -p "$SCRATCH" && cd "$SCRATCH"

fail() { echo "FAIL: $*" >&2; exit 1; }

# check NAME INPUT-PRINTF EXPECTED-PRINTF: converts the bytes and compares them exactly.
check() {
    printf "$2" > in.bin
    printf "$3" > expected.bin
    "$TOOL" big5togb < in.bin > out.bin || fail "$1: exit status $?"
    cmp -s out.bin expected.bin || fail "$1: got $(od -An -tx1 out.bin | tr -s ' \n' ' ')"
}

# 連線中斷 -> 连线中断
check "characters" '\xB3\x73\xBD\x75\xA4\xA4\xC2\x5F' '\xC1\xAC\xCF\xDF\xD6\xD0\xB6\xCF'
# Web 忙碌中請稍後再試: ASCII kept, 後 stays 後
check "mixed text" 'Web \xA6\xA3\xB8\x4C\xA4\xA4\xBD\xD0\xB5\x79\xAB\xE1\xA6\x41\xB8\xD5\r\n' \
    'Web \xC3\xA6\xC2\xB5\xD6\xD0\xC7\xEB\xC9\xD4\xE1\xE1\xD4\xD9\xCA\xD4\r\n'
check "ideographic space" '\xA1\x40' '  '
check "lone lead byte at the end" 'ab\xA4' 'ab\xA4'
check "FF A1" '\xFF\xA1\x41' '\xFF\xA3\xAC'
check "NUL bytes" 'a\x00\xA7\xF3\x00' 'a\x00\xB8\xFC\x00'
check "empty input" '' ''

# A large input (more than one read) converts completely.
printf '\xA7\xF3\xB7\x73\n%.0s' $(seq 40000) > big.bin
printf '\xB8\xFC\xD0\xC2\n%.0s' $(seq 40000) > big-expected.bin
"$TOOL" big5togb < big.bin > big-out.bin
cmp -s big-out.bin big-expected.bin || fail "large input differs"

# Pairs across the 64 KiB pieces the input is read in: after one ASCII byte, 中 (A4 A4, whose
# trail byte is also a lead byte) from an odd offset on, so a pair spans every piece border;
# from a file and from stdin alike.
{ printf 'x'; printf '\xA4\xA4%.0s' $(seq 50000); } > odd.bin
{ printf 'x'; printf '\xD6\xD0%.0s' $(seq 50000); } > odd-expected.bin
"$TOOL" big5togb odd.bin > odd-out.bin
cmp -s odd-out.bin odd-expected.bin || fail "pairs across pieces (file) differ"
"$TOOL" big5togb < odd.bin > odd-out.bin
cmp -s odd-out.bin odd-expected.bin || fail "pairs across pieces (stdin) differ"

# File arguments: each file in turn, "-" for stdin; a character is not joined across files.
printf '\xB3\x73' > one.bin
printf '\xBD\x75\xA4' > two.bin
printf '\xA4' > three.bin
printf '\xC1\xAC\xCF\xDF\xA4\xC1\xAC\xA4' > files-expected.bin
printf '\xB3\x73' | "$TOOL" big5togb one.bin two.bin - three.bin > files-out.bin ||
    fail "files: exit status $?"
cmp -s files-out.bin files-expected.bin ||
    fail "files: got $(od -An -tx1 files-out.bin | tr -s ' \n' ' ')"

# A file that cannot be read is named with the reason and skipped; the status is 1.
set +e
"$TOOL" big5togb one.bin missing.bin one.bin > miss-out.bin 2> miss-err.txt
status=$?
set -e
[ "$status" -eq 1 ] || fail "missing file: exit status $status, expected 1"
printf '\xC1\xAC\xC1\xAC' > miss-expected.bin
cmp -s miss-out.bin miss-expected.bin || fail "missing file: the other files not converted"
[ "$(cat miss-err.txt)" = 'orvane-tool big5togb: cannot read "missing.bin": No such file or directory' ] ||
    fail "missing file: stderr '$(cat miss-err.txt)'"

echo "big5togb: ok"
