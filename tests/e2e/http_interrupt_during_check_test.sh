#!/usr/bin/env bash
# An interrupt (Ctrl-C) while the check waits for its first server, not connected: the wait
# (on a thread of its own) is stopped and the check ends there; the next server is never
# asked, nothing is compared or written, and the status says stopped on request.
source "$(dirname "$0")/lib.bash"

http_root
new_list "$HTTP_ROOT"
printf 'plain\r\n' >notes.txt
publish_o "$HTTP_ROOT" 'notes.txt' 1 notes.txt

# A server whose queue of connections is full, so a connection to it never completes: the
# patcher waits for it, not connected: its time-out is far away, so only the interrupt ends it.
python3 - "$SCRATCH/stall.port" <<'PY' &
import os, socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(0)
port = s.getsockname()[1]
held = socket.create_connection(("127.0.0.1", port))  # fills the queue
open(sys.argv[1] + ".tmp", "w").write(str(port))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
while True:
    time.sleep(60)
PY
stall_pid=$!
trap 'kill "$stall_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 200); do
    [ -e stall.port ] && break
    sleep 0.05
done
[ -e stall.port ] || fail "the stalling server did not start"

new_game game "Stalling 127.0.0.1:$(cat stall.port) 80 600000 none" "Live $HTTP_HOST 80 3000 none"
before=$(requests | wc -l)
"$ORVANE" --headless --dir game 2>"$SCRATCH/out.log" &
orvane_pid=$!
# Interrupted once the check is trying the first server: it is waiting for the connection.
for _ in $(seq 1 400); do
    grep -qxF "orvane: connecting..." out.log && break
    sleep 0.05
done
grep -qxF "orvane: connecting..." out.log || fail "the patcher never tried the first server"
kill -INT "$orvane_pid"
STATUS=0
wait "$orvane_pid" || STATUS=$?
expect_status 6
expect_output "interrupted: saving and exiting"
expect_output "stopped on request; what was applied is recorded (exit status 6)"
expect_no_output "1file remain to be updated"
requests_settled
[ "$(requests | wc -l)" -eq "$before" ] || fail "the next server was asked: $(requests)"
[ ! -e game/update2.dat ] || fail "update2.dat was written by a check that was stopped"
exit 0
