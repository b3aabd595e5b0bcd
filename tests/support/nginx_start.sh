#!/usr/bin/env bash
# Starts nginx for the HTTP tests on 127.0.0.1 and a free port, in the foreground of its own
# background process. Usage: nginx_start.sh DIR [BIG_MIB]. Leaves in DIR: www/ (the document
# root with empty.bin, small.txt and big.bin of BIG_MIB MiB, 64 by default), port, pid,
# nginx.conf, error.log, access.log (one line a request: the path, the status, the body
# bytes sent, the connection's serial number and the request's number on it).
set -euo pipefail
dir=$(mkdir -p "$1" && cd "$1" && pwd)
big_mib=${2:-64}
nginx=$(command -v nginx || echo /usr/sbin/nginx)
mkdir -p "$dir/www" "$dir/tmp" "$dir/logs"
rm -f "$dir/port" "$dir/pid"

# The documents: sizes that matter to a body read until the server closes.
: >"$dir/www/empty.bin"
printf 'AVWSEN\r\nsmall file\r\n' >"$dir/www/small.txt"
if [ ! -f "$dir/www/big.bin" ] || [ "$(stat -c %s "$dir/www/big.bin")" -ne $((big_mib << 20)) ]; then
    head -c $((big_mib << 20)) /dev/urandom >"$dir/www/big.bin"
fi
# nginx's workers drop to an unprivileged user when started as root.
chmod -R a+rX "$dir/www"

user_line=""
[ "$(id -u)" -eq 0 ] && user_line="user root;"

listening() {  # PORT: something answers on 127.0.0.1
    timeout 1 bash -c "exec 3<>/dev/tcp/127.0.0.1/$1" 2>/dev/null
}

for attempt in $(seq 1 20); do
    port=$((RANDOM % 30000 + 20000))
    cat >"$dir/nginx.conf" <<CONF
$user_line
worker_processes 1;
pid $dir/nginx.pid;
error_log $dir/error.log warn;
events { worker_connections 64; }
http {
    log_format requests '\$request_uri \$status \$body_bytes_sent \$connection \$connection_requests';
    access_log $dir/access.log requests;
    sendfile on;
    tcp_nopush on;
    client_body_temp_path $dir/tmp/body;
    proxy_temp_path $dir/tmp/proxy;
    fastcgi_temp_path $dir/tmp/fastcgi;
    uwsgi_temp_path $dir/tmp/uwsgi;
    scgi_temp_path $dir/tmp/scgi;
    types { }
    default_type application/octet-stream;
    server {
        listen 127.0.0.1:$port;
        root $dir/www;
    }
}
CONF
    # Its own session and no inherited output, so ctest does not wait for it.
    setsid "$nginx" -p "$dir" -c "$dir/nginx.conf" -g 'daemon off;' </dev/null >>"$dir/error.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 50); do
        if ! kill -0 "$pid" 2>/dev/null; then
            break
        fi
        # Something answering is not proof: the port may be another program's, and
        # nginx then gives up on its bind a moment later.
        if listening "$port" && sleep 0.3 && kill -0 "$pid" 2>/dev/null; then
            echo "$pid" >"$dir/pid"
            echo "$port" >"$dir/port"
            echo "nginx $pid on 127.0.0.1:$port"
            exit 0
        fi
        sleep 0.1
    done
    # Most likely the port was taken: try another one.
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
echo "nginx did not start; log:" >&2
cat "$dir/error.log" >&2 || true
exit 1
