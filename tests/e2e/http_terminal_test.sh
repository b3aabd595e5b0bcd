#!/usr/bin/env bash
# On a terminal the running transfer is a live line, redrawn in place and cleared before the
# next message; into a file or a pipe there is none.
source "$(dirname "$0")/lib.bash"
command -v script >/dev/null || { echo "$TEST_NAME: skipped, no script(1)"; exit 0; }

http_root
root=$HTTP_ROOT
head -c 200000 /dev/urandom >big.bin
new_list "$root"
publish_o "$root" 'big.bin' 1 big.bin
new_game game "Web $HTTP_HOST 80 5000 none"

# script(1) gives the program a terminal and records what it wrote there.
STATUS=0
script -qec "'$ORVANE' --headless --dir '$SCRATCH/game'" /dev/null >tty.log 2>&1 </dev/null ||
    STATUS=$?
cp tty.log out.log
expect_status 0
grep -q $'\rorvane: big.bin [0-9]* of 200000 \e\[K' tty.log || fail "no live progress line"
grep -q $'\r\e\[Korvane: \[1/1\] big.bin: updated' tty.log || fail "the live line was not cleared"

# Into a file: lines only.
rm game/update2.dat
patch game
expect_status 0
! grep -q $'\r' out.log || fail "a live line went into a file"
