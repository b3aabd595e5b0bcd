#!/usr/bin/env bash
# Starts (start DIR) or stops (stop DIR) the servers of the fault trials: one nginx and, as
# root only (port 21 is what makes a server line FTP), one vsftpd.
set -uo pipefail
support=$(cd "$(dirname "$0")/../support" && pwd)
case $1 in
start)
    set -e
    mkdir -p "$2"
    if [ "$(id -u)" -eq 0 ]; then
        bash "$support/vsftpd_start.sh" "$2/ftp"
    fi
    bash "$support/nginx_start.sh" "$2/nginx" 0
    ;;
stop)
    bash "$support/vsftpd_stop.sh" "$2/ftp"
    bash "$support/nginx_stop.sh" "$2/nginx"
    exit 0
    ;;
esac
