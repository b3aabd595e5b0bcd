#!/usr/bin/env bash
# The windowed program: its main window is titled "OVftpup"; a second copy started while it
# runs brings that window to the front and ends at once, without a window of its own.
source "$(dirname "$0")/../e2e/lib.bash"

mkdir game
cp -r "$(dirname "$0")/../../resources/skin/FTP" game/
new_game game "$(refusing_ftp_line Dead)"
"$ORVANE" --dir game >first.log 2>&1 &
first=$!
trap 'stop_windowed "$first"' EXIT
found=0
for _ in $(seq 1 150); do
    if "${ORVANE_RUN}orvane_window_probe" OVftpup >probe.log 2>&1; then
        found=1
        break
    fi
    sleep 0.2
done
[ "$found" -eq 1 ] || fail "no window titled OVftpup: $(cat probe.log first.log)"

# Once while it is in front, once minimised (the player went on with something else): the
# second copy restores it and makes it the foreground window.
for state in front minimized; do
    if [ "$state" = minimized ]; then
        "${ORVANE_RUN}orvane_window_probe" OVftpup minimize >/dev/null
        "${ORVANE_RUN}orvane_window_probe" OVftpup >probe.log 2>&1 || true
        grep -q 'iconic=1' probe.log || fail "the window could not be minimised: $(cat probe.log)"
    fi
    STATUS=0
    timeout 60 "$ORVANE" --dir game >second.log 2>&1 || STATUS=$?
    expect_status 0
    "${ORVANE_RUN}orvane_window_probe" OVftpup >probe.log 2>&1 || fail "the first window is gone"
    grep -qx 'windows=1 visible=1 foreground=1 iconic=0' probe.log ||
        fail "after the second copy ($state): $(cat probe.log)"
    kill -0 "$first" 2>/dev/null || fail "the first copy ended"
done

# Asked to close, the first copy ends.
"${ORVANE_RUN}orvane_window_probe" OVftpup close >/dev/null
for _ in $(seq 1 150); do
    kill -0 "$first" 2>/dev/null || break
    sleep 0.2
done
! kill -0 "$first" 2>/dev/null || fail "the first copy did not close"
