#!/usr/bin/env bash
# fuzz/run.sh BUILD_DIR SECONDS: builds the libFuzzer targets (clang) in BUILD_DIR and runs
# each for SECONDS on a working copy of its committed seeds (fuzz/corpus/NAME); SECONDS 0
# only replays the seeds and the kept findings (fuzz/regressions/NAME), as the test run does.
# A finding is kept in BUILD_DIR/findings/NAME; copy it to fuzz/regressions/NAME once fixed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?BUILD_DIR}
seconds=${2:-60}
cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${ORVANE_JOBS:-$(nproc)}" >/dev/null
# Halt on the first report of either sanitizer, whatever the caller's environment says.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}halt_on_error=1:print_stacktrace=1"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}halt_on_error=1"
failed=0
for target in "$build"/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    name=${name#fuzz_}
    seeds=$root/fuzz/corpus/$name kept=$root/fuzz/regressions/$name
    work=$build/corpus/$name findings=$build/findings/$name
    mkdir -p "$work" "$findings"
    inputs=()
    for d in "$seeds" "$kept"; do [ -d "$d" ] && inputs+=("$d"); done
    log=$build/$name.log
    if [ ${#inputs[@]} -eq 0 ]; then
        echo "fuzz $name: no seeds in $seeds"; failed=1; continue
    fi
    if [ "$seconds" -eq 0 ]; then
        # Every seed and kept finding once.
        if "$target" -runs=0 "${inputs[@]}" >"$log" 2>&1; then
            echo "fuzz $name: $(find "${inputs[@]}" -type f | wc -l) seeds and kept findings replayed, no finding"
        else
            echo "fuzz $name: FAILED on a seed or kept finding (see $log)"; failed=1
        fi
        continue
    fi
    if "$target" "$work" "${inputs[@]}" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$findings/" >"$log" 2>&1; then
        runs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')
        echo "fuzz $name: $runs executions in ${seconds}s, no finding"
    else
        echo "fuzz $name: FINDING in $findings (see $log)"; failed=1
    fi
done
exit "$failed"
