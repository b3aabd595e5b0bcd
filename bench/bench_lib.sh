# Shared by the whole-update benchmarks (speed_bench.sh, ftp_link_bench.sh); sourced with
# $work set to the benchmark's work folder.

# check_install GAME DIR: DIR holds exactly GAME's files with GAME's bytes (the launcher
# arrives as PlayGate.exe.tmp; the patcher's own files are left out).
check_install() {
    local game=$1 dir=$2
    (cd "$game" && find . -type f | sort) >"$work/want"
    (cd "$dir" && find . -type f ! -name 'update2.dat' ! -name 'update3.dat' ! -name 'isp*.dat' \
        ! -name FtpConfig.ini ! -name 'bulletin.htm' | sed 's/PlayGate.exe.tmp$/PlayGate.exe/' | sort) >"$work/got"
    cmp -s "$work/want" "$work/got" || return 1
    (cd "$game" && find . -type f ! -name PlayGate.exe -print0 | xargs -0 -n 200 sh -c \
        'for f; do cmp -s "$f" "'"$dir"'/$f" || exit 1; done' sh)
}

# timed FILE COMMAND...: runs COMMAND, appends "seconds peak-KiB" to FILE.
timed() {
    local file=$1; shift
    /usr/bin/time -o "$work/time.out" -f '%e %M' "$@" >/dev/null 2>"$work/run.log" || {
        echo "FAILED: $*" >&2; tail -n 5 "$work/run.log" >&2; return 1; }
    cat "$work/time.out" >>"$file"
}

# median: of the numbers on standard input, one a line.
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
