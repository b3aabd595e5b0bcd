#!/usr/bin/env bash
# Starts the servers of the end-to-end tests: two vsftpd (ftp1, ftp2; only as root, since
# port 21 is what makes a server line FTP) and one nginx. Usage: servers_start.sh DIR
set -euo pipefail
dir=$1
support=$(cd "$(dirname "$0")/../support" && pwd)
mkdir -p "$dir"
if [ "$(id -u)" -eq 0 ]; then
    bash "$support/vsftpd_start.sh" "$dir/ftp1"
    bash "$support/vsftpd_start.sh" "$dir/ftp2"
fi
bash "$support/nginx_start.sh" "$dir/nginx" 0
