#!/usr/bin/env bash
# orvane-tool's help and version, on the tool and on every command it lists.
source "$(dirname "$0")/lib.bash"

"$TOOL" --help > help.txt || fail "--help: status $?"
"$TOOL" -h > h.txt || fail "-h: status $?"
cmp -s help.txt h.txt || fail "-h and --help differ"
grep -q '^usage: orvane-tool COMMAND' help.txt || fail "--help has no usage line"
"$TOOL" --version > version.txt || fail "--version: status $?"
grep -qxE 'orvane-tool [0-9]+\.[0-9]+\.[0-9]+' version.txt || fail "--version: $(cat version.txt)"

# Every command of the list, so that a new command is held to the same.
commands=$(sed -n -E 's/^  ([a-z0-9]+) .*/\1/p' help.txt)
[ "$(wc -w <<<"$commands")" -ge 9 ] || fail "the list names too few commands: $commands"
for c in $commands; do
    for flag in --help -h; do
        "$TOOL" "$c" "$flag" > out 2> err || fail "$c $flag: status $?"
        grep -q "^usage: orvane-tool $c " out || fail "$c $flag: no usage line: $(cat out)"
        [ ! -s err ] || fail "$c $flag: stderr $(cat err)"
    done
    "$TOOL" help "$c" > out2 || fail "help $c: status $?"
    cmp -s out out2 || fail "help $c differs from $c -h"
    "$TOOL" "$c" --version > out || fail "$c --version: status $?"
    cmp -s out version.txt || fail "$c --version: $(cat out)"
done

# Asked after other arguments, help is still help: no file named --help is written.
printf 'abc' > in.txt
"$TOOL" gunzip in.txt --help > out || fail "gunzip in.txt --help: status $?"
grep -q '^usage: orvane-tool gunzip IN OUT' out || fail "gunzip in.txt --help: $(cat out)"
[ ! -e ./--help ] || fail "gunzip in.txt --help wrote a file"

# Without a command, or with an unknown one: the line that is wrong, where the commands are
# listed, and status 2; never the whole help.
expect_usage() {
    local first=$1 status=0
    shift
    "$TOOL" "$@" > out 2> err || status=$?
    [ "$status" -eq 2 ] || fail "$*: status $status"
    [ ! -s out ] || fail "$*: stdout $(cat out)"
    [ "$(cat err)" = "$first"$'\n''(orvane-tool --help lists the commands)' ] ||
        fail "$*: $(cat err)"
}
expect_usage 'usage: orvane-tool COMMAND [ARGS...]'
for args in bogus 'help bogus'; do
    # shellcheck disable=SC2086
    expect_usage "orvane-tool: unknown command 'bogus'" $args
done
echo "help.sh: ok"
