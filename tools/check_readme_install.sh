#!/usr/bin/env bash
# check_readme_install.sh DIST: runs the README's steps for a player on Linux word for word, in
# a fresh folder with a fresh home, with the .deb of DIST: the install through apt, the game
# folder, and the patcher in its window on a private Xvfb, which must open its main window
# (titled OVftpup) and stay up. Then the package is removed again. Needs root (apt) and xvfb,
# x11-utils, sudo. Ends only the processes it started, by PID.
set -euo pipefail
ROOT=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
DIST=$(cd "${1:?usage: check_readme_install.sh DIST}" && pwd)
WORK=$(mktemp -d)
export HOME=$WORK/home
mkdir -p "$HOME"
cp "$DIST"/orvane_*_amd64.deb "$WORK/"
cd "$WORK"

# The block under "### A player on Linux", one command a line.
mapfile -t steps < <(awk '/^### A player on Linux/ { on = 1; next }
    on && /^    / { sub(/^    /, ""); sub(/[ \t]+#.*$/, ""); print; seen = 1; next }
    on && seen && !/^    / { exit }' "$ROOT/README.md")
[ ${#steps[@]} -ge 2 ] || { echo "check_readme_install: no install steps found in README.md" >&2; exit 1; }

xvfb=""
patcher=""
cleanup() {
    [ -n "$patcher" ] && kill "$patcher" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq orvane >/dev/null 2>&1 || true
    rm -rf "$WORK"
}
trap cleanup EXIT

last=$((${#steps[@]} - 1))
for step in "${steps[@]:0:$last}"; do
    echo "\$ $step"
    DEBIAN_FRONTEND=noninteractive bash -c "$step"
done

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$WORK/display")"
echo "\$ ${steps[$last]}"
bash -c "exec ${steps[$last]}" >"$WORK/patcher.log" 2>&1 &
patcher=$!
for _ in $(seq 1 100); do
    xwininfo -root -tree 2>/dev/null | grep -q '"OVftpup"' && break
    kill -0 "$patcher" 2>/dev/null || break
    sleep 0.1
done
if ! xwininfo -root -tree 2>/dev/null | grep -q '"OVftpup"'; then
    echo "check_readme_install: no main window; the patcher said:" >&2
    cat "$WORK/patcher.log" >&2
    exit 1
fi
sleep 1
kill -0 "$patcher" 2>/dev/null || { echo "check_readme_install: the patcher ended" >&2; exit 1; }
echo "check_readme_install: the main window is up ($(dpkg-query -W -f='${Package} ${Version}' orvane))"
