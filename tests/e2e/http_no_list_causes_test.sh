#!/usr/bin/env bash
# No server gives a usable list: the box says "Disconnected" and names, per server tried, its
# cause (a refused connection, an HTTP status, an https:// host), as headless lines; nothing is
# installed and the run is not up to date.
source "$(dirname "$0")/lib.bash"

http_root
# A port nobody listens on: bound and let go again.
closed=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

new_game game "Refusing 127.0.0.1:$closed 80 3000 none" "Missing $HTTP_HOST 80 3000 none" \
    "Secure https://127.0.0.1 443 3000 none"
patch game
expect_status 4
expect_output "Disconnected"
expect_output "Disconnected: no server gave an update list that could be used."
expect_output "127.0.0.1:$closed: the server refused the connection"
expect_output "$HTTP_HOST: the server answered with HTTP status 404"
expect_output "https://127.0.0.1: https:// addresses are not supported; please use http://"
[ ! -e game/update2.dat ] || fail "update2.dat was written without a list"
exit 0
