#!/usr/bin/env bash
# Runs a Windows executable under Wine for the tests, in a prefix set up to be dependable:
#
#   wine-run.sh PREFIX PROGRAM.exe [ARGS...]   run it (the prefix is made on first use)
#   wine-run.sh PREFIX --fresh                 replace PREFIX by a fresh copy of its template
#   wine-run.sh PREFIX --stop                  stop the prefix's wineserver
#
# Making a prefix (wineboot) takes ten seconds or more, so one is made once per machine as
# PREFIX.template and each test run starts from a copy of it: the large DLL files are linked,
# everything Wine may write (registry, user folders) is copied.
#
# Facts this relies on:
# - Wine's null display driver (HKCU\Software\Wine\Drivers, Graphics = null) lets programs
#   create windows without an X server; DISPLAY is unset so nothing tries one.
# - ShowCrashDialog = 0 (HKCU\Software\Wine\WineDbg): a crash ends the program instead of
#   waiting forever on a dialog nobody sees.
# - The wineserver is started here first, detached, with its output sent away. Started by
#   the first wine process instead, it would inherit that test's output pipe, and ctest would
#   wait for it to exit.
# - mscoree and mshtml are disabled so that Wine never offers to install Mono or Gecko, and
#   winemenubuilder so that nothing is added to the desktop menus.
# - Exit codes reach the shell modulo 256.
set -euo pipefail

prefix=$1
shift

export WINEPREFIX=$prefix
export WINEDEBUG=${ORVANE_WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64
# Wine takes the thread locale and the ANSI code page from the Unix locale: the same for every
# run, whatever the developer's (US English, code page 1252), unless asked for another.
export LC_ALL=${ORVANE_WINE_LOCALE:-C.UTF-8}
unset DISPLAY WAYLAND_DISPLAY

template=$prefix.template
lock=$prefix.lock

# Runs a command with no input and its output sent away. It must not inherit the lock (fd 9)
# either: a server started under it would hold it as long as it lives.
quiet() {
    "$@" </dev/null >/dev/null 2>&1 9>&-
}

make_template() {
    local work=$template.new
    rm -rf "$work"
    mkdir -p "$work"
    WINEPREFIX=$work quiet wineboot -i
    WINEPREFIX=$work quiet wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f
    WINEPREFIX=$work quiet wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog \
        /t REG_DWORD /d 0 /f
    # Let that prefix's server write the registry and exit before the copy is used.
    WINEPREFIX=$work quiet wineserver -w
    grep -q '"Graphics"="null"' "$work/user.reg" || {
        echo "wine-run: could not set up the Wine prefix $work" >&2
        exit 1
    }
    rm -rf "$template"
    mv "$work" "$template"
}

make_prefix() {
    [ -f "$template/user.reg" ] || make_template
    quiet wineserver -k || true
    rm -rf "$prefix"
    # Hard links for the read-only bulk, real copies of what Wine changes.
    cp -al "$template" "$prefix"
    rm -rf "$prefix/drive_c/users" "$prefix"/*.reg
    cp -a "$template/drive_c/users" "$prefix/drive_c/users"
    cp -a "$template"/*.reg "$prefix/"
    : >"$prefix/.orvane-ready"
}

start_server() {
    # Persistent for ten minutes after the last program ends, so that consecutive tests share
    # one server, also across the long compile steps of a build (a server that times out just
    # as a program starts can leave that program hanging), and none is left behind for long;
    # `--stop` ends it at the end of a test run. It exits 2 when one is running already.
    # Otherwise the prefix's background programs (services, the desktop) start with the next
    # program and inherit its output: start them here with theirs sent away. Callers hold the
    # lock, so no test program starts them meanwhile.
    local rc=0
    quiet setsid wineserver -p600 || rc=$?
    if [ "$rc" -eq 0 ]; then
        quiet setsid wine cmd /c exit 0 || true
    fi
}

mkdir -p "$(dirname "$prefix")"
case "${1:-}" in
    --fresh)
        exec 9>"$lock"
        flock 9
        make_prefix
        start_server
        exit 0
        ;;
    --stop)
        quiet wineserver -k || true
        exit 0
        ;;
esac

exec 9>"$lock"
flock 9
[ -f "$prefix/.orvane-ready" ] || make_prefix
start_server
exec 9>&-
exec wine "$@"
