#!/usr/bin/env bash
# orvane-tool todo: the to-do entries, "--", the pending names; byte for byte.
source "$(dirname "$0")/lib.bash"

# A server list with CR LF, LF and CR line ends, a header that looks like a file line, an
# empty line (skipped), a changed file matched in another case, a Big5 name whose second
# byte is a lower-case letter, a line with leading blanks and a version that is not newer.
printf 'E h.gz h.dat 9 1\r\nE a.gz Data\\A.DAT 2 100\r\n\r\nO b.txt b.txt 1 5\n  E  c.gz   \xa4a.dat 3 120 \rE d.gz d.dat 10 7\r\n' > update3.dat
printf 'AVWSEN\r\ndata\\a.dat 10\r\n\xa4A.DAT 2\r\nd.dat 9\r\n' > update2.dat
printf 'U 1 E a.gz Data\\A.DAT 2 100\nO b.txt b.txt 1 5\nU 2   E  c.gz   \xa4a.dat 3 120 \n--\nData\\A.DAT\nb.txt\n\xa4a.dat\n' > expected
"$TOOL" todo update3.dat update2.dat > out 2> err || fail "exit status $?"
cmp out expected || fail "output differs: $(od -c out | head -20)"
[ ! -s err ] || fail "unexpected stderr: $(cat err)"

# A local list of its header alone: everything is new; no entries at all prints "--" alone.
printf 'AVWSEN\r\n' > header-only.dat
printf 'E a.gz a.dat 1 1\nO b b 1 1\n--\na.dat\nb\n' > expected
printf 'hdr\r\nE a.gz a.dat 1 1\r\nO b b 1 1' > small3.dat
"$TOOL" todo small3.dat header-only.dat > out
cmp out expected || fail "header-only output differs"
printf 'hdr\r\n' > empty3.dat
"$TOOL" todo empty3.dat update2.dat > out
printf -- '--\n' > expected
cmp out expected || fail "empty output differs"

# A missing local list is taken as the patcher creates it, its header alone: everything is
# new, a note says so, and no file is created.
printf 'E a.gz a.dat 1 1\nO b b 1 1\n--\na.dat\nb\n' > expected
"$TOOL" todo small3.dat missing2.dat > out 2> err || fail "missing local list: status $?"
cmp out expected || fail "missing local list: output differs: $(cat out)"
printf '%s\n' 'orvane-tool todo: note: "missing2.dat" does not exist: compared as a new local list ("AVWSEN" alone), as the patcher does' > expected.err
cmp err expected.err || fail "missing local list: stderr '$(cat err)'"
[ ! -e missing2.dat ] || fail "the missing local list was created"

# Files that cannot be read: the file and the system's reason, nothing on stdout.
mkdir -p folder
expect 1 'orvane-tool todo: cannot read "missing3.dat": No such file or directory' \
    todo missing3.dat update2.dat
[ ! -s stdout ] || fail "output for a missing server list"
expect 1 'orvane-tool todo: cannot read "folder": Is a directory' todo update3.dat folder
[ ! -s stdout ] || fail "output for a local list that is a folder"
expect 1 'orvane-tool todo: cannot read "folder": Is a directory' todo folder update2.dat
expect 2 "$(usage_error todo 'UPDATE3 UPDATE2')" todo update3.dat

# Control bytes in names from the server are printed escaped: no line is split, no escape
# sequence reaches the terminal.
printf 'hdr\r\nO a\x1b[2Jb.dat a\x1b[2Jb.dat 1 1\r\nO t\tab t\tab 1 1\r\nO del\x7f del\x7f 1 1\r\n' > ctrl3.dat
printf '%s\n' 'O a\x1B[2Jb.dat a\x1B[2Jb.dat 1 1' 'O t\x09ab t\x09ab 1 1' 'O del\x7F del\x7F 1 1' \
    -- 'a\x1B[2Jb.dat' 't\x09ab' 'del\x7F' > expected
"$TOOL" todo ctrl3.dat header-only.dat > out
cmp out expected || fail "control bytes: $(od -c out | head)"
echo "todo.sh: ok"
