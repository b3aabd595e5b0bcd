#!/usr/bin/env bash
# The totals ./dev test prints: a test ctest skips is counted and named apart, never as passed.
source "$(dirname "$0")/lib.bash"
SOURCE=$(readlink -f "$(dirname "$0")/../..")

# A real ctest run: one test passes, two are skipped, one fails.
mkdir project
cat >project/CMakeLists.txt <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(summary NONE)
enable_testing()
add_test(NAME passes COMMAND true)
add_test(NAME skipped.one COMMAND sh -c "exit 77")
add_test(NAME skipped.two COMMAND sh -c "echo '[  SKIPPED ] no server'")
add_test(NAME fails COMMAND false)
set_tests_properties(skipped.one PROPERTIES SKIP_RETURN_CODE 77)
set_tests_properties(skipped.two PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
CMAKE
cmake -S project -B build >/dev/null
(cd build && ctest) >native.log 2>&1 || true
grep -q '^75% tests passed, 1 tests failed out of 4' native.log ||
    fail "ctest's own line changed: $(cat native.log)"
printf '100%% tests passed, 0 tests failed out of 2\n' >windows.log

# The functions of dev, without running its command.
sed -n '/^# summarise_suites NAME LOG/,/^# ---- end of the Windows suite/p' "$SOURCE/dev" >functions.bash
grep -q '^skipped_tests()' functions.bash || fail "skipped_tests not found in dev"
source functions.bash
summarise_suites native native.log windows windows.log missing nothing.log >out
cat >expected <<'TEXT'

native: 1 passed, 2 skipped, 1 failed
    skipped: skipped.one
    skipped: skipped.two
windows: 2 passed, 0 skipped, 0 failed
missing: did not run
42% tests passed, 2 tests skipped, 2 tests failed out of 7
TEXT
diff expected out >diff.txt || fail "summary differs: $(cat diff.txt)"
