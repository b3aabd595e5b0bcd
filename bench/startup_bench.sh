#!/usr/bin/env bash
# startup_bench.sh ORVANE [RUNS]: time from starting the patcher to its main window being on
# the screen, beside an empty Qt window program, on a private Xvfb display. Each run starts
# the program in a fresh game directory with the default skin and waits until a window of the
# program's title is viewable (polled with xwininfo every millisecond or so); then the program
# is ended. Prints the minimum, median and maximum of each.
set -euo pipefail
orvane=$(readlink -f "${1:?ORVANE (the built program)}")
runs=${2:-15}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT

g++ -O2 -fPIC -o "$work/empty_window" "$root/bench/startup/empty_window.cpp" \
    $(pkg-config --cflags --libs Qt6Widgets)

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb

# once TITLE COMMAND...: milliseconds until a viewable window titled TITLE exists.
once() {
    local title=$1; shift
    local start end
    start=$(date +%s%N)
    "$@" >"$work/last.log" 2>&1 &
    local pid=$!
    until xwininfo -name "$title" 2>/dev/null | grep -q 'IsViewable'; do
        kill -0 "$pid" 2>/dev/null || { echo "$title ended before its window showed:" >&2; cat "$work/last.log" >&2; return 1; }
    done
    end=$(date +%s%N)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo $(((end - start) / 1000000))
}

stats() {  # NAME VALUES...
    local name=$1; shift
    printf '%s\n' "$@" | sort -n | awk -v name="$name" '{v[NR]=$1} END {printf "%-22s min %4d ms  median %4d ms  max %4d ms  (%d runs)\n", name, v[1], v[int((NR+1)/2)], v[NR], NR}'
}

game=$work/game
mkdir -p "$game"
cp -r "$(dirname "$orvane")/FTP" "$game/" 2>/dev/null || cp -r "$root/resources/skin/FTP" "$game/"
printf 'bench 127.0.0.1:9 80 1000 anonymous\r\nend\r\n' >"$game/isp0.dat"
patcher=() empty=()
for _ in $(seq 1 "$runs"); do
    patcher+=("$(once OVftpup "$orvane" --dir "$game")")
    empty+=("$(once EmptyQtWindow "$work/empty_window")")
done
stats "orvane main window" "${patcher[@]}"
stats "empty Qt window" "${empty[@]}"
