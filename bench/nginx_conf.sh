# nginx_conf WORK ADDR PORT ROOT [LOG_FORMAT]: writes WORK/nginx/nginx.conf for a benchmark's
# nginx serving ROOT on ADDR:PORT (run with `nginx -p WORK/nginx -c WORK/nginx/nginx.conf`).
# With LOG_FORMAT every request is logged to WORK/nginx/access.log in it; otherwise nothing.
nginx_conf() {
    local work=$1 addr=$2 port=$3 root=$4 format=${5:-} user_line="" log="access_log off;"
    mkdir -p "$work/nginx/logs" "$work/nginx/tmp"
    [ "$(id -u)" -eq 0 ] && user_line="user root;"
    [ -n "$format" ] && log="log_format bench '$format'; access_log $work/nginx/access.log bench;"
    cat >"$work/nginx/nginx.conf" <<CONF
$user_line
worker_processes 2;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 512; }
http {
    $log
    sendfile on; tcp_nopush on;
    client_body_temp_path $work/nginx/tmp/body; proxy_temp_path $work/nginx/tmp/proxy;
    fastcgi_temp_path $work/nginx/tmp/fastcgi; uwsgi_temp_path $work/nginx/tmp/uwsgi;
    scgi_temp_path $work/nginx/tmp/scgi;
    types { } default_type application/octet-stream;
    server { listen $addr:$port; root $root; }
}
CONF
}
