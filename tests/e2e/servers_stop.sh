#!/usr/bin/env bash
# Stops what servers_start.sh started. Usage: servers_stop.sh DIR
dir=$1
support=$(cd "$(dirname "$0")/../support" && pwd)
bash "$support/vsftpd_stop.sh" "$dir/ftp1"
bash "$support/vsftpd_stop.sh" "$dir/ftp2"
bash "$support/nginx_stop.sh" "$dir/nginx"
exit 0
