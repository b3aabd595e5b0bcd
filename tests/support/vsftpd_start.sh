#!/usr/bin/env bash
# Starts vsftpd for the FTP tests: anonymous, active mode only, on a random 127.x.y.z
# (port 21 when run as root, as the patcher's server lines have it; a random high port
# otherwise). Usage: vsftpd_start.sh DIR [HOST]: with HOST, on that address alone (a
# benchmark's link end). Leaves in DIR: root/ (the login directory, which
# tests fill), address ("HOST PORT"), pid, vsftpd.conf, log.
set -euo pipefail
dir=$1
fixed_host=${2:-}
vsftpd=$(command -v vsftpd || echo /usr/sbin/vsftpd)
mkdir -p "$dir/root" "$dir/empty"
chmod 755 "$dir/root"
rm -f "$dir/address" "$dir/pid"

listening() {  # HOST PORT: a greeting comes back
    timeout 1 bash -c "exec 3<>/dev/tcp/$1/$2 && head -c 3 <&3" 2>/dev/null | grep -q 220
}

for attempt in $(seq 1 30); do
    host=${fixed_host:-"127.$((RANDOM % 254 + 1)).$((RANDOM % 254 + 1)).$((RANDOM % 253 + 2))"}
    # Port 21 needs root and a free 127.x.y.z:21; after 20 tries a high port will do.
    if [ "$(id -u)" -eq 0 ] && [ "$attempt" -le 20 ]; then
        port=21
    else
        port=$((RANDOM % 20000 + 30000))
    fi
    cat >"$dir/vsftpd.conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=$host
listen_port=$port
background=NO
run_as_launching_user=YES
seccomp_sandbox=NO
anonymous_enable=YES
no_anon_password=YES
anon_root=$dir/root
anon_world_readable_only=NO
local_enable=NO
write_enable=NO
port_enable=YES
pasv_enable=NO
connect_from_port_20=NO
secure_chroot_dir=$dir/empty
xferlog_enable=NO
dirmessage_enable=NO
vsftpd_log_file=$dir/log
max_per_ip=0
max_clients=0
CONF
    "$vsftpd" "$dir/vsftpd.conf" >>"$dir/log" 2>&1 &
    pid=$!
    for _ in $(seq 1 50); do
        # The greeting must come from our vsftpd, not from one that already held the
        # address while ours failed to bind and is about to exit.
        if listening "$host" "$port" && sleep 0.2 && kill -0 "$pid" 2>/dev/null; then
            echo "$pid" >"$dir/pid"
            echo "$host $port" >"$dir/address"
            echo "vsftpd $pid on $host:$port"
            exit 0
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    # Most likely the address was taken: try another one.
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
echo "vsftpd did not start; log:" >&2
cat "$dir/log" >&2 || true
exit 1
