#!/usr/bin/env bash
# orvane-tool scramble / unscramble: the agreement file's bytes, the key options and errors.
set -euo pipefail
TOOL=$1
WORK=$2
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK"

fail() { echo "FAIL: $*" >&2; exit 1; }
hex() { od -An -tx1 -v "$1" | tr -d ' \n'; }
expect_status() {  # expect_status CODE COMMAND...
    local want=$1; shift
    local got=0
    "$@" 2>err.txt || got=$?
    [ "$got" -eq "$want" ] || fail "$* exited $got, wanted $want: $(cat err.txt)"
}

# Default key 0x5A: "abc" becomes 3B 38 39, three bytes and no more.
printf 'abc' > plain.txt
"$TOOL" scramble plain.txt agree.dat
[ "$(hex agree.dat)" = "3b3839" ] || fail "default key gave $(hex agree.dat)"
"$TOOL" unscramble agree.dat back.txt
cmp plain.txt back.txt || fail "unscramble did not give the text back"

# Every byte value, CR LF lines, round trip; the output replaces a longer old file.
printf 'line one\r\nline two\r\n' > lines.txt
head -c 100000 /dev/zero > big.dat
"$TOOL" scramble lines.txt big.dat
[ "$(stat -c %s big.dat)" -eq 20 ] || fail "old content left behind"
for i in $(seq 0 255); do printf "\\$(printf %03o "$i")"; done > all.bin
"$TOOL" scramble --key 0xA7 all.bin all.dat
"$TOOL" unscramble --key 167 all.dat all.back
cmp all.bin all.back || fail "all byte values do not round-trip"

# --key and --config.
"$TOOL" scramble --key 1 plain.txt k1.dat
[ "$(hex k1.dat)" = "606362" ] || fail "--key 1 gave $(hex k1.dat)"
printf '[Other]\nKEY=9\n[agreement]\r\nKey = 0x07\r\n' > FtpConfig.ini
"$TOOL" scramble --config FtpConfig.ini plain.txt k7.dat
[ "$(hex k7.dat)" = "666564" ] || fail "--config gave $(hex k7.dat)"
# Two sources of one key are refused, whatever their order; nothing is written.
expect_status 2 "$TOOL" scramble --key 1 --config FtpConfig.ini plain.txt both.dat
grep -qx 'orvane-tool scramble: --key and --config cannot be used together' err.txt ||
    fail "--key with --config: $(cat err.txt)"
expect_status 2 "$TOOL" unscramble --config FtpConfig.ini --key 1 plain.txt both.dat
[ ! -e both.dat ] || fail "--key with --config wrote a file"
printf '[HOMEPAGE]\nHOME=http://x/\n' > NoKey.ini
"$TOOL" scramble --config NoKey.ini plain.txt dflt.dat
[ "$(hex dflt.dat)" = "3b3839" ] || fail "a settings file without the key must give the default"

# Errors: usage 2, failures 1, and nothing written for a bad key.
expect_status 2 "$TOOL" scramble
expect_status 2 "$TOOL" scramble plain.txt
expect_status 2 "$TOOL" scramble a b c
expect_status 2 "$TOOL" scramble --key
expect_status 2 "$TOOL" unscramble --bogus plain.txt out.dat
for key in 256 -1 0x100 0x 0x1FF 1e3 x ''; do
    expect_status 1 "$TOOL" scramble --key "$key" plain.txt bad.dat
    [ "$(cat err.txt)" = "orvane-tool scramble: not a key: \"$key\" (give 0-255, or 0x00-0xFF)" ] ||
        fail "--key '$key': $(cat err.txt)"
done
[ ! -e bad.dat ] || fail "a rejected key wrote a file"
"$TOOL" scramble --key 255 plain.txt k255.dat && "$TOOL" scramble --key 0xff plain.txt kff.dat
cmp k255.dat kff.dat || fail "255 and 0xff differ"
expect_status 2 "$TOOL" scramble --key 1 --key 2 plain.txt out.dat

# A file that cannot be read or written: its name and the system's reason; an old OUT stays.
expect_status 1 "$TOOL" scramble missing.txt out.dat
[ "$(cat err.txt)" = 'orvane-tool scramble: cannot read "missing.txt": No such file or directory' ] ||
    fail "missing input: $(cat err.txt)"
expect_status 1 "$TOOL" scramble --config missing.ini plain.txt out.dat
[ "$(cat err.txt)" = 'orvane-tool scramble: cannot read "missing.ini": No such file or directory' ] ||
    fail "missing settings: $(cat err.txt)"
expect_status 1 "$TOOL" scramble plain.txt no/such/dir/out.dat
[ "$(cat err.txt)" = 'orvane-tool scramble: cannot write "no/such/dir/out.dat": No such file or directory' ] ||
    fail "missing folder: $(cat err.txt)"
mkdir -p folder
expect_status 1 "$TOOL" scramble plain.txt folder
[ "$(cat err.txt)" = 'orvane-tool scramble: cannot write "folder": Is a directory' ] ||
    fail "folder as output: $(cat err.txt)"
[ -z "$(find . -name '*.tmp')" ] || fail "temporary files left: $(find . -name '*.tmp')"
echo "scramble: ok"
