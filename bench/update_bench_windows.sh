#!/usr/bin/env bash
# update_bench_windows.sh BUILD_WIN WORK [RTT_MS]: update_bench.sh with the Windows programs of
# BUILD_WIN (the cross build, `./dev test` makes it in build-win/) run under Wine, in a Wine
# prefix of their own (BUILD_WIN/wine-bench, made on first use: its first run takes some ten
# seconds longer, so take the figures of a second run). The game, the servers and the peer
# script are those of update_bench.sh; only the patcher is the Windows one.
set -euo pipefail
build=$(cd "${1:?BUILD_WIN (the Windows build folder)}" && pwd)
work=$(mkdir -p "${2:?WORK}" && cd "$2" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=$build/wine-bench
wine_run=$root/cmake/wine-run.sh

for program in orvane orvane-tool; do
    [ -f "$build/bin/$program.exe" ] || { echo "no $build/bin/$program.exe: build it first" >&2; exit 1; }
done
bin=$work/bin-windows
mkdir -p "$bin"
for program in orvane orvane-tool; do
    printf '#!/usr/bin/env bash\nexec bash %q %q %q %q "$@"\n' \
        "$root/tests/e2e_win32/run_windows.sh" "$wine_run" "$prefix" \
        "$build/bin/$program.exe" >"$bin/$program"
    chmod +x "$bin/$program"
done

# Wine opens a program's sockets in its wineserver: over a delayed link the server must start
# inside the client's network namespace, so none may be left running from before, and none is
# left running after.
bash "$wine_run" "$prefix" --stop
trap 'bash "$wine_run" "$prefix" --stop' EXIT
bash "$root/bench/update_bench.sh" "$bin" "$work" "${@:3}"
