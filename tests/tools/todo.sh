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

# Files that cannot be read: a message naming the file, a non-zero status, nothing on stdout.
status=0
"$TOOL" todo missing3.dat update2.dat > out 2> err || status=$?
[ "$status" -ne 0 ] || fail "missing server list accepted"
grep -q 'missing3.dat' err || fail "message does not name the server list: $(cat err)"
[ ! -s out ] || fail "output for a missing server list"
status=0
"$TOOL" todo update3.dat missing2.dat > out 2> err || status=$?
[ "$status" -ne 0 ] || fail "missing local list accepted"
grep -q 'missing2.dat' err || fail "message does not name the local list: $(cat err)"
[ ! -s out ] || fail "output for a missing local list"
status=0
"$TOOL" todo update3.dat > out 2> err || status=$?
[ "$status" -ne 0 ] || fail "missing argument accepted"
grep -q 'usage' err || fail "no usage line: $(cat err)"
echo "todo.sh: ok"
