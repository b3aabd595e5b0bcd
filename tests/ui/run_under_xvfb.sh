#!/usr/bin/env bash
# run_under_xvfb.sh PROGRAM [ARGS...]: runs PROGRAM on a private Xvfb server and stops the
# server afterwards. The server picks a free display itself (-displayfd), so runs in parallel
# never collide; its root window is white, so that whatever a window leaves out shows white.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "run_under_xvfb: Xvfb is not installed (package xvfb)" >&2
    exit 1
fi
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -wr -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
cleanup() {
    [ -n "${child:-}" ] && kill "$child" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# The server writes its display number once it accepts connections.
for _ in $(seq 1 200); do
    [ -s "$work/display" ] && break
    if ! kill -0 "$xvfb" 2>/dev/null; then
        echo "run_under_xvfb: Xvfb did not start:" >&2
        cat "$work/xvfb.log" >&2
        exit 1
    fi
    sleep 0.05
done
if [ ! -s "$work/display" ]; then
    echo "run_under_xvfb: Xvfb gave no display number" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
# The program runs in the background so that a time-out's signal reaches this script at once:
# it stops the program and the server instead of leaving them behind.
"$@" &
child=$!
trap 'kill "$child" 2>/dev/null; wait "$child" 2>/dev/null; exit 143' TERM INT
wait "$child"
