#!/usr/bin/env bash
# orvane.exe is a windowed program (the windows subsystem: Explorer opens no console beside
# it), and from a command prompt it still writes --version, usage errors and --headless runs
# to that prompt's console, with an exit status a batch file can read, whether it is run
# directly from a batch file or through `start /wait`. The prompt runs on a terminal of its
# own (script), so that its console is a real one, not a pipe.
source "$(dirname "$0")/../e2e/lib.bash"

# The subsystem field of the PE optional header: 2 windows, 3 console.
pe=$(od -An -tu4 -j 60 -N 4 "$ORVANE_EXE" | tr -d ' ')
subsystem=$(od -An -tu2 -j $((pe + 24 + 68)) -N 2 "$ORVANE_EXE" | tr -d ' ')
[ "$subsystem" = 2 ] || fail "orvane.exe is built for subsystem $subsystem, not the windows one (2)"

http_root
root=$HTTP_ROOT
printf 'hello\r\n' >readme.txt
new_list "$root"
publish_o "$root" 'readme.txt' 1 readme.txt
new_game game "Web $HTTP_HOST 80 5000 none"
new_game redirected "Web $HTTP_HOST 80 5000 none"
mkdir nothing
winpath() { echo "Z:$(cd "$1" && pwd | tr / '\\')"; }
exe="Z:$(echo "$ORVANE_EXE" | tr / '\\')"
{
    printf '@echo off\r\n'
    printf '"%s" --version\r\necho status=%%ERRORLEVEL%%\r\n' "$exe"
    printf '"%s" --no-such-option\r\necho status=%%ERRORLEVEL%%\r\n' "$exe"
    printf 'start "" /wait "%s" --headless --yes --dir %s\r\necho status=%%ERRORLEVEL%%\r\n' \
        "$exe" "$(winpath game)"
    printf '"%s" --headless --dir %s\r\necho status=%%ERRORLEVEL%%\r\n' "$exe" "$(winpath nothing)"
    # Standard error into a file, from the same console: whole lines, no live line.
    printf '"%s" --headless --yes --dir %s 2>%s\\headless.log\r\necho status=%%ERRORLEVEL%%\r\n' \
        "$exe" "$(winpath redirected)" "$(winpath .)"
} >run.bat
script -qec "bash '$ORVANE_WINE_RUN' '$ORVANE_WINE_PREFIX' cmd /c '$(winpath .)\\run.bat'" /dev/null \
    >console.raw </dev/null || true
# What the terminal shows, without the console's cursor and colour sequences; a move to the
# right stands for the blanks it skips.
sed -e 's/\x1b\[[0-9]*C/ /g' -e 's/\x1b\[[?0-9;]*[A-Za-z]//g' -e 's/\r//g' console.raw >console.txt
cp console.txt out.log
# Each command's lines, then its status, in order.
expected=(
    "orvane 0"
    "status=0"
    "orvane: unknown option --no-such-option"
    "status=2"
    "orvane: \[1/1\] readme.txt: updated"
    "orvane: the install is up to date"
    "status=0"
    "orvane: stopped: no update list could be fetched"
    "status=4"
    "status=0"
)
line=0
for pattern in "${expected[@]}"; do
    found=$(tail -n +$((line + 1)) console.txt | grep -n -m1 -- "$pattern" | cut -d: -f1 || true)
    [ -n "$found" ] || fail "the console does not show \"$pattern\" after line $line"
    line=$((line + found))
done
expect_same game/readme.txt readme.txt
# Redirected: the same run's lines, each ended by CR LF, without a transfer line or an erase.
[ -f headless.log ] || fail "the redirected run wrote no headless.log"
grep -q "orvane: \[1/1\] readme.txt: updated" headless.log || fail "headless.log lacks the entry line"
! grep -q " of [0-9]" headless.log || fail "a transfer line went into headless.log"
! sed 's/\r$//' headless.log | grep -q $'[\r\x1b]' || fail "a CR or escape went into headless.log"
[ "$(grep -c "readme.txt: updated" console.txt)" = 1 ] || fail "the redirected run wrote to the console"
expect_same redirected/readme.txt readme.txt
