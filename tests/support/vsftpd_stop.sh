#!/usr/bin/env bash
# Stops the vsftpd that vsftpd_start.sh started. Usage: vsftpd_stop.sh DIR
dir=$1
if [ -f "$dir/pid" ]; then
    kill "$(cat "$dir/pid")" 2>/dev/null || true
    rm -f "$dir/pid" "$dir/address"
fi
exit 0
