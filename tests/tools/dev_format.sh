#!/usr/bin/env bash
# ./dev format and its check, in a scratch repository with a copy of dev and .clang-format.
source "$(dirname "$0")/lib.bash"
SOURCE=$(readlink -f "$(dirname "$0")/../..")

git init -q repo
cd repo
cp "$SOURCE/dev" "$SOURCE/.clang-format" "$SOURCE/.gitignore" .
mkdir -p src build-test
printf 'int Good() {\n    return 1;\n}\n' > src/good.cpp
printf 'int  Bad( ) {return 1;}\n' > src/bad.cpp
printf '#pragma once\nint  Loose ;\n' > "src/with blank.h"
printf 'int  Ignored ;\n' > build-test/generated.cpp   # below an ignored folder
git add dev .clang-format .gitignore src/good.cpp src/bad.cpp
printf 'int  Untracked ;\n' > src/new.cpp                # not yet added, still checked

status=0
./dev format --check > out 2> err || status=$?
[ "$status" -eq 1 ] || fail "check of an unformatted tree: status $status"
for name in src/bad.cpp "src/with blank.h" src/new.cpp; do
    grep -qxF "    $name" err || fail "check does not name $name: $(cat err)"
done
! grep -q 'good.cpp\|generated.cpp' err || fail "check names a file it should not: $(cat err)"
grep -q './dev format' err || fail "check does not name the fix: $(cat err)"

# ./dev test stops at the same check, before it configures anything.
status=0
ORVANE_JOBS=2 ./dev test > out 2> err || status=$?
[ "$status" -ne 0 ] || fail "./dev test passed an unformatted tree"
grep -qxF "    src/bad.cpp" err || fail "./dev test does not name the file: $(cat err)"
[ ! -e build-test/build.ninja ] || fail "./dev test configured before the check"

./dev format || fail "format: status $?"
printf 'int Bad() {\n    return 1;\n}\n' > expected
cmp -s src/bad.cpp expected || fail "bad.cpp not laid out: $(cat src/bad.cpp)"
[ "$(cat build-test/generated.cpp)" = "int  Ignored ;" ] || fail "format touched an ignored file"
./dev format --check > out 2> err || fail "check after format: $(cat err)"

status=0
./dev format --bogus 2> err || status=$?
[ "$status" -eq 2 ] || fail "format with an unknown option: status $status"
status=0
./dev bogus 2> err || status=$?
[ "$status" -eq 2 ] && grep -q 'unknown command "bogus"' err || fail "unknown command: $status $(cat err)"
./dev help > out || fail "help: status $?"
for word in build test bench demo format help ORVANE_JOBS '-R REGEX'; do
    grep -qF -- "$word" out || fail "help does not describe $word"
done
echo "dev_format.sh: ok"
