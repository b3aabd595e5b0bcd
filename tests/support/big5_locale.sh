#!/usr/bin/env bash
# Makes a Chinese (Taiwan) UTF-8 locale in DIR (for LOCPATH), so that Wine can be run with
# the ANSI code page 950 and UTF-8 file names without a system locale being installed.
#
#   big5_locale.sh DIR
set -euo pipefail
dir=$1
[ -f "$dir/zh_TW.UTF-8/LC_CTYPE" ] && exit 0
mkdir -p "$dir"
# localedef exits 1 on mere warnings of the locale sources: judge by what it made.
localedef -i zh_TW -f UTF-8 "$dir/zh_TW.UTF-8" >/dev/null 2>&1 || true
if [ ! -f "$dir/zh_TW.UTF-8/LC_CTYPE" ]; then
    echo "big5_locale: could not make the zh_TW.UTF-8 locale in $dir (localedef and the" \
        "locale sources of the 'locales' package are needed)" >&2
    exit 1
fi
