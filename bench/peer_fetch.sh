#!/usr/bin/env bash
# peer_fetch.sh BASE DIR: what a user would script instead of the patcher: fetch update3.dat
# from BASE (http://host:port or ftp://host:port), then every file it lists with one curl
# (--parallel, up to 32 at once; FTP in active mode), then gunzip the "E" files into place and
# copy the "O" ones. Packages ("C") are gunzipped beside their name. PEER_GZIP_JOBS (1 unless
# set) decoding processes run at once.
# With --lftp first (FTP only): `lftp mirror --parallel=8` of the whole server folder instead
# of curl, in active mode as the patcher speaks.
set -euo pipefail
lftp=0
[ "$1" = --lftp ] && { lftp=1; shift; }
base=$1 dir=$2
cd "$dir"
if [ "$lftp" = 1 ]; then
    lftp -e "set ftp:passive-mode off; mirror --parallel=8 . fetched; quit" "$base" >/dev/null
    cp fetched/update3.dat update3.dat
else
    ftp_opts=()
    case "$base" in ftp://*) ftp_opts=(-P -) ;; esac
    curl -sSf "${ftp_opts[@]}" -o update3.dat "$base/update3.dat"
    config=$(mktemp)
    tr -d '\r' <update3.dat | tail -n +2 | while read -r type remote local version size rest; do
        [ -n "$type" ] || continue
        printf 'url = "%s/%s"\noutput = "fetched/%s"\n' "$base" "$remote" "$remote"
    done >"$config"
    curl -sSf --parallel --parallel-max 32 --create-dirs "${ftp_opts[@]}" -K "$config"
    rm -f "$config"
fi
tr -d '\r' <update3.dat | tail -n +2 | while read -r type remote local version size rest; do
    [ -n "$type" ] || continue
    target=${local//\\//}
    mkdir -p "$(dirname "$target")"
    printf '%s\0%s\0%s\0' "$type" "fetched/$remote" "$target"
done | xargs -0 -n 3 -P "${PEER_GZIP_JOBS:-1}" sh -c '
    case "$1" in
        E|e|C|c) gzip -dc <"$2" >"$3" ;;
        *) cp "$2" "$3" ;;
    esac' sh
rm -rf fetched
