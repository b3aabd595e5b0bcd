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
# - Every program Wine starts keeps the standard error of the program that made it start
#   (Wine's debug output goes there). The wineserver, the services and the desktop window's
#   process (explorer.exe /desktop, started by the first program that needs the desktop) live
#   as long as the server: started by a test program, they would hold that test's output
#   pipe open and ctest would wait for them until its time-out. So the server and all of
#   these are started here first, with their output sent away.
# - A client whose wineserver has gone does not always notice: threads blocked in a wait stay
#   blocked, and a program starting at that moment may end at once with status 0 and no
#   output. The server ending during a run is a Wine fault, not the program's: the program is
#   stopped, a new server is started as above, and the program runs once more (once only, and
#   said so on standard error). The server's pid is kept in PREFIX.server to watch it.
# - mscoree and mshtml are disabled so that Wine never offers to install Mono or Gecko, and
#   winemenubuilder so that nothing is added to the desktop menus.
# - Exit codes reach the shell modulo 256.
set -euo pipefail
# A step of the harness that fails says which (at the top level; functions do not inherit
# the trap, as their tests would set it off), instead of ending the test with no output.
trap 'echo "wine-run: line $LINENO failed with status $?" >&2' ERR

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
server_file=$prefix.server

# Runs a command with no input, its output sent away and no other inherited descriptor: a
# server or background program started under it would otherwise hold the lock (fd 9), or a
# pipe of whoever started the test run, as long as it lives.
quiet() {
    quiet_to /dev/null "$@"
}

# quiet_to FILE COMMAND...: the same, its output added to FILE.
quiet_to() {
    (
        local fd out=$1
        shift
        for fd in /proc/self/fd/*; do
            fd=${fd##*/}
            if [ "$fd" -gt 2 ]; then
                eval "exec $fd>&-" 2>/dev/null || true
            fi
        done
        exec "$@" </dev/null >>"$out" 2>&1
    )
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
    stop_server
    rm -rf "$prefix"
    # Hard links for the read-only bulk, real copies of what Wine changes.
    cp -al "$template" "$prefix"
    rm -rf "$prefix/drive_c/users" "$prefix"/*.reg "$prefix/.update-timestamp"
    cp -a "$template/drive_c/users" "$prefix/drive_c/users"
    cp -a "$template"/*.reg "$template/.update-timestamp" "$prefix/"
    # A CJK font (fonts-noto-cjk) in the prefix's own font folder, as a player installs one:
    # the window tests draw Chinese on a US English system that has none of Windows' faces.
    local font
    for font in /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc; do
        [ -f "$font" ] && ln -sf "$font" "$prefix/drive_c/windows/Fonts/"
    done
    : >"$prefix.server.log"
    : >"$prefix/.orvane-ready"
}

# True when process PID runs with this prefix. grep reads to the end (no -q): under pipefail
# an early exit would fail the pipe when tr gets SIGPIPE.
in_prefix() {
    tr '\0' '\n' <"/proc/$1/environ" 2>/dev/null | grep -xF "WINEPREFIX=$prefix" >/dev/null
}

# The pids of this prefix's Wine processes (programs, services, servers; not these scripts),
# whatever server they belong to.
prefix_programs() {
    local d p
    for d in /proc/[0-9]*; do
        p=${d#/proc/}
        [ "$p" != "$$" ] || continue
        case "$(readlink "$d/exe" 2>/dev/null)" in
            */wine/*) ;;
            *) continue ;;
        esac
        in_prefix "$p" && echo "$p"
    done
    return 0
}

# The pid of the wineserver serving this prefix, or nothing.
find_server() {
    local p
    for p in $(pgrep -x wineserver64 || true); do
        if in_prefix "$p"; then
            echo "$p"
            return 0
        fi
    done
    return 0
}

# True while process PID runs. A process that has ended stays a zombie until its parent
# reaps it, and the server's parent (whatever adopted it) may take its time: kill -0 would
# still find it.
pid_alive() {
    local pid state
    [ -n "$1" ] && read -r pid _ state _ <"/proc/$1/stat" 2>/dev/null || return 1
    [ "$state" != Z ] && [ "$state" != X ]
}

# True while the server recorded in PREFIX.server runs.
server_alive() {
    pid_alive "$(cat "$server_file" 2>/dev/null)"
}

start_server() {
    server_alive && return 0
    # Persistent for ten minutes after the last program ends, so that consecutive tests share
    # one server, also across the long compile steps of a build (a server that times out just
    # as a program starts can leave that program hanging), and none is left behind for long;
    # `--stop` ends it at the end of a test run. It exits 2 when one is running already.
    # Callers hold the lock, so no test program starts anything meanwhile.
    local rc=0
    # What it says before it ends (an assertion that failed) goes to PREFIX.server.log.
    quiet_to "$prefix.server.log" setsid wineserver -p600 || rc=$?
    if [ "$rc" -eq 0 ]; then
        # The prefix's services start with the first program, the desktop with the first
        # one that asks for the desktop window.
        quiet setsid wine cmd /c exit 0 || true
        quiet setsid wine rundll32.exe user32.dll,GetDesktopWindow || true
    fi
    find_server >"$server_file.new"
    mv "$server_file.new" "$server_file"
}

stop_server() {
    quiet wineserver -k || true
    # Until it has gone, so that a new one does not find the old one's lock.
    quiet wineserver -w || true
    # What a server that ended before leaves behind (its services, its desktop) never ends
    # by itself.
    local p
    for p in $(prefix_programs); do
        kill -KILL "$p" 2>/dev/null || true
    done
    rm -f "$server_file"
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
        exec 9>"$lock"
        flock 9
        stop_server
        exit 0
        ;;
esac

# notice TEXT...: a line about the harness's own doings, in PREFIX.server.log and on
# standard error; with ORVANE_WINE_NOTICES=log in the log alone, for the test scripts that
# check what a program writes to standard error.
notice() {
    echo "wine-run: $*" >>"$prefix.server.log"
    [ "${ORVANE_WINE_NOTICES:-}" = log ] || echo "wine-run: $*" >&2
}

# One run of the program, watched: its status; server_ended=1 and a message when the server
# ended while it ran (the program is stopped then).
server_ended=0
program=""
run_watched() {
    local server watcher status=0
    server=$(cat "$server_file")
    # The program dies with this script: ctest ends a test that outlives its time-out by
    # killing the process it started, this one.
    setpriv --pdeathsig KILL wine "$@" <&0 &
    program=$!
    # Ends when the server does (it looks twice a second; the program does not wait for it).
    (while pid_alive "$server"; do sleep 0.5; done) </dev/null >/dev/null 2>&1 &
    watcher=$!
    wait -n "$program" "$watcher" || true
    if kill -0 "$program" 2>/dev/null && ! pid_alive "$server"; then
        kill -KILL "$program" 2>/dev/null || true
    fi
    kill "$watcher" 2>/dev/null || true
    { wait "$program"; } 2>/dev/null || status=$?
    wait "$watcher" 2>/dev/null || true
    program=""
    if ! pid_alive "$server"; then
        server_ended=1
        notice "the wineserver ($server) of $prefix ended while $1 ran" \
            "(a Wine fault, not the program's)"
    fi
    return "$status"
}

ready() {
    exec 9>"$lock"
    flock 9
    [ -f "$prefix/.orvane-ready" ] || make_prefix
    if [ -s "$server_file" ] && ! server_alive; then
        # Its programs cannot finish (and may hold a test's output): end them; the tests
        # they belong to run them again.
        local p
        for p in $(prefix_programs); do
            kill -KILL "$p" 2>/dev/null || true
        done
        rm -f "$server_file"
    fi
    start_server
    exec 9>&-
}

trap '[ -z "$program" ] || kill -KILL "$program" 2>/dev/null; exit 143' TERM INT
ready
status=0
run_watched "$@" || status=$?
if [ "$server_ended" -eq 1 ]; then
    notice "running $1 once more, with a new wineserver"
    server_ended=0
    ready
    status=0
    run_watched "$@" || status=$?
fi
exit "$status"
