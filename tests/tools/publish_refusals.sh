#!/usr/bin/env bash
# orvane-tool publish refuses what the patcher could not install as published: each refusal
# names the file and the cause, exits 1 and leaves the output folder exactly as it was.
source "$(dirname "$0")/lib.bash"

# The Windows build runs through a wrapper script under Wine, which shows Unix links as the
# files they lead to and cannot show names that Windows does not allow.
windows=0
if head -c 2 "$TOOL" | grep -q '#!'; then
    windows=1
fi

snapshot() {
    (cd out && find . -type f -exec sha256sum {} + | sort)
}

mkdir -p good/data
printf 'hello' > good/readme.txt
printf 'data data data data data data' > good/data/a.dat
"$TOOL" publish good out > /dev/null || fail "the good build is refused"
snapshot > before

# Runs the tool, normally as it is (see the unreadable file below).
as_reader=()

# refused TEXT ARGS...: publish ARGS fails with status 1, TEXT in its message, OUT unchanged.
refused() {
    local text=$1 status=0
    shift
    "${as_reader[@]}" "$TOOL" publish "$@" > stdout 2> stderr || status=$?
    [ "$status" = 1 ] || fail "publish $*: status $status ($(cat stderr))"
    # Windows names paths with backslashes: compare with either separator.
    tr '\\' / < stderr | grep -qF -- "$(tr '\\' / <<< "$text")" ||
        fail "publish $*: message '$(cat stderr)' lacks '$text'"
    grep -q '^orvane-tool publish: ' stderr || fail "publish $*: message form '$(cat stderr)'"
    [ ! -s stdout ] || fail "publish $*: printed a summary"
    snapshot > after
    cmp -s before after || fail "publish $*: the output folder changed"
    if ls -a | grep -q '^\.out\.'; then
        fail "publish $*: a work folder was left beside out"
    fi
}
# bad NAME: a fresh copy of the good build as NAME.
bad() {
    rm -rf "$1"
    cp -r good "$1"
}

bad blank
printf 'x' > 'blank/data/my file.dat'
refused '"blank/data/my file.dat": the name holds a blank' blank out

bad korean
printf 'x' > korean/한국어.txt
refused '"korean/한국어.txt": the name cannot be written in code page 950 (Big5)' korean out

bad long
mkdir -p long/maps
name=$(printf 'm%.0s' $(seq 1 77))
printf 'x' > "long/maps/$name"
refused "cannot go into a package: member name 'maps\\$name' is longer than 80 bytes" \
    long out --package maps

bad lists
printf 'AVWSEN\r\n' > lists/update2.dat
refused '"lists/update2.dat" is the patcher'"'"'s own update2.dat' lists out

bad clash
head -c 1000 /dev/zero > clash/x
printf 'already compressed' > clash/x.gz
refused '"clash/x" would be served as x.gz, which is also the name of a file in the game directory' clash out

bad pkgname
mkdir -p pkgname/maps
printf 'x' > pkgname/maps/a.map
printf 'x' > pkgname/maps/__package1.pak
refused '"pkgname/maps/__package1.pak" and the package __package1.pak of "pkgname/maps" have the same name in the update list' \
    pkgname out --package maps --plain '*.pak'

bad news
printf '<html></html>' > news/bulletin.htm
refused 'would be served as bulletin.htm, the name of the update list, its signature or the news page' \
    news out --plain '*.htm'

refused 'cannot read the previous list "missing.dat"' good out --previous missing.dat
refused 'cannot read the previous list' good out --previous good/data
printf 'header\r\nE a.gz a 1 10\r\nnot a line\r\n' > broken.dat
refused 'the previous list "broken.dat", line 3, is not of the form TYPE REMOTE LOCAL VERSION SIZE' \
    good out --previous broken.dat
printf 'h\r\nE a.gz a.dat 2026122199 10\r\n' > late.dat
refused "the version base '20261221' gives no version above 2026122199" \
    good out --previous late.dat --version-base 20261221
refused '--package nowhere: no such folder in "good"' good out --package nowhere
refused 'the output folder "good/data/out" and the game build "good" must not lie inside each other' \
    good good/data/out

# Command-line mistakes are usage errors (status 2): the one line that is wrong, then where to
# read more, never the whole help.
while IFS='|' read -r args wrong; do
    status=0
    # shellcheck disable=SC2086
    "$TOOL" publish $args > /dev/null 2> err || status=$?
    [ "$status" = 2 ] || fail "publish $args: status $status, $(cat err)"
    [ "$(cat err)" = "$wrong"$'\n'"(orvane-tool publish --help tells more)" ] ||
        fail "publish $args: $(cat err)"
done <<'EOF'
good|orvane-tool publish: give the game build SRC and the output folder OUT
good out --previous|orvane-tool publish: --previous needs a value
good out --zip|orvane-tool publish: unknown option --zip
good out --codepage 437|orvane-tool publish: code page 437 is not one the patcher knows (950, 936, 1252)
EOF

# An output folder is replaced as a whole, so one holding anything else is refused.
printf 'keep me' > out/index.html
snapshot > before
refused 'holds "out/index.html", which is not part of an earlier publication' good out
rm out/index.html
snapshot > before

if [ "$windows" = 0 ]; then
    bad skipped
    printf 'x' > skipped/data/trailing.
    refused '"skipped/data/trailing.": the name ends in a dot' skipped out
    bad colon
    printf 'x' > colon/a:b
    refused '"colon/a:b": the name holds one of < > : " | ? *' colon out
    bad backslash
    printf 'x' > 'backslash/a\b'
    refused 'the name holds a backslash' backslash out
    bad case
    printf 'x' > case/README.TXT
    refused 'have the same name on the players'"'"' systems' case out

    # Links: followed while they stay inside the build, refused when they leave it.
    printf 'outside' > outside.txt
    bad inlink
    ln -s ../readme.txt inlink/data/same.txt
    ln -s data inlink/again
    "$TOOL" publish inlink inlinkout > /dev/null || fail "links inside the build are refused"
    tr -d '\r' < inlinkout/update3.dat | grep -q ' again\\a.dat ' || fail "a folder link is not followed"
    cmp -s inlinkout/data+same.txt good/readme.txt || fail "a file link is not published as its file"
    bad outlink
    ln -s "$PWD/outside.txt" outlink/data/leak.txt
    refused '"outlink/data/leak.txt" is reached through a link to "'"$PWD"'/outside.txt", outside "outlink"' \
        outlink out
    bad outdir
    ln -s "$PWD/good" outdir/data/elsewhere
    refused '"outdir/data/elsewhere" is reached through a link to' outdir out
    bad loop
    ln -s .. loop/data/up
    refused '"loop/data/up" is a link to a folder that contains it' loop out
    bad dangling
    ln -s nothing dangling/gone
    refused '"dangling/gone" cannot be resolved' dangling out
    bad fifo
    mkfifo fifo/data/pipe
    refused '"fifo/data/pipe" is neither a file nor a folder' fifo out

    # A file the publisher may not read. Root reads everything, so then the capabilities
    # that let it are dropped for the run.
    bad locked
    chmod 000 locked/data/a.dat
    if [ "$(id -u)" = 0 ]; then
        as_reader=(setpriv --bounding-set -dac_override,-dac_read_search)
    fi
    refused '"locked/data/a.dat" cannot be read; check its permissions' locked out
fi

echo "publish_refusals.sh: ok"
