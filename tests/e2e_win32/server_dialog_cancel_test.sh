#!/usr/bin/env bash
# The windowed program's server dialog ended by Escape (pressed where the key focus is, or in
# the list after a click on another server) or by the system's close: the program ends, no server is asked for its list, and neither the
# choice (isp1.dat) nor an install state (update2.dat) is written.
source "$(dirname "$0")/../e2e/lib.bash"

http_root
new_list "$HTTP_ROOT"
requests_settled
before=$(requests | wc -l)

program=
trap 'stop_windowed "$program"' EXIT

for how in escape list-escape close; do
    rm -rf game
    new_game game "Web1 $HTTP_HOST 80 5000 none" "Web2 $HTTP_HOST 80 5000 none"
    cp -r "$(dirname "$0")/../../resources/skin/FTP" game/
    printf '1\r\n' >game/isp1.dat
    "$ORVANE" --dir game >out.log 2>&1 &
    program=$!
    found=0
    for _ in $(seq 1 150); do
        if "${ORVANE_RUN}orvane_window_probe" 'Orvane Online Update' >probe.log 2>&1; then
            found=1
            break
        fi
        sleep 0.2
    done
    [ "$found" -eq 1 ] || fail "no server dialog ($how): $(cat probe.log)"
    "${ORVANE_RUN}orvane_window_probe" 'Orvane Online Update' "$how" >probe.log 2>&1 ||
        fail "the dialog went away before $how: $(cat probe.log)"
    [ "$how" = close ] || grep -q -e '^escape to ' -e '^list=1$' probe.log ||
        fail "Escape was not pressed ($how): $(cat probe.log)"
    grep -e '^escape to ' probe.log || true
    for _ in $(seq 1 150); do
        kill -0 "$program" 2>/dev/null || break
        sleep 0.2
    done
    ! kill -0 "$program" 2>/dev/null || fail "the program did not end after $how ($(cat probe.log))"
    STATUS=0
    wait "$program" || STATUS=$?
    expect_status 0
    [ "$(cat game/isp1.dat)" = $'1\r' ] || fail "isp1.dat changed after $how: $(od -c game/isp1.dat)"
    [ ! -e game/update2.dat ] || fail "update2.dat written after $how"
done
requests_settled
asked=$(requests | tail -n +$((before + 1)) | tr '\n' ' ')
[ -z "$asked" ] || fail "a server was asked after a cancel: $asked"
