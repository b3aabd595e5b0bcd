#!/usr/bin/env bash
# run_windows.sh WINE-RUN PREFIX PROGRAM.exe ARGS...: runs a Windows program under Wine for a
# test script. The program writes its lines with CR LF, as every Windows console program does;
# the script compares lines, so its output is passed on with LF ends once it has ended. The
# exit status is the program's.
set -u
wine_run=$1 prefix=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
bash "$wine_run" "$prefix" "$@" >"$work/out" 2>"$work/err" || status=$?
tr -d '\r' <"$work/out"
tr -d '\r' <"$work/err" >&2
exit "$status"
