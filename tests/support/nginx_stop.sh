#!/usr/bin/env bash
# Stops the nginx that nginx_start.sh started in DIR. Usage: nginx_stop.sh DIR
set -uo pipefail
dir=$1
[ -f "$dir/pid" ] || exit 0
pid=$(cat "$dir/pid")
kill -TERM "$pid" 2>/dev/null || true
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -KILL "$pid" 2>/dev/null || true
rm -f "$dir/pid" "$dir/port"
exit 0
