# Sourced by the end-to-end tests: $1 the patcher, $2 orvane-tool, $3 a scratch folder made
# afresh and entered; E2E_SERVERS the folder of servers_start.sh.
set -euo pipefail
ORVANE=$1
TOOL=$2
SCRATCH=$3
rm -rf "$SCRATCH"
mkdir -p "$SCRATCH"
cd "$SCRATCH"
TEST_NAME=$(basename "$0" .sh)

# fail MESSAGE: ends the test, showing the last run's output.
fail() {
    echo "$TEST_NAME: $*" >&2
    if [ -f "$SCRATCH/out.log" ]; then
        echo "--- output of the last run:" >&2
        cat "$SCRATCH/out.log" >&2
    fi
    exit 1
}

# need_ftp: the FTP servers run only as root (port 21); without them the test is skipped.
need_ftp() {
    if [ ! -f "$E2E_SERVERS/ftp1/address" ] || [ ! -f "$E2E_SERVERS/ftp2/address" ]; then
        echo "$TEST_NAME: skipped, the FTP servers need root for port 21"
        exit 0
    fi
}

# ftp_line N NAME: a server line for vsftpd N (1 or 2).
ftp_line() {
    local host port
    read -r host port <"$E2E_SERVERS/ftp$1/address"
    echo "$2 $host $port 5000 anonymous"
}

# ftp_root N: the login folder of vsftpd N, emptied.
ftp_root() {
    local root="$E2E_SERVERS/ftp$1/root"
    find "$root" -mindepth 1 -delete
    echo "$root"
}

# ftp_publish ROOT ARGS...: publishes src/ into out/ with orvane-tool (ARGS added) and serves
# out/ from the FTP login folder ROOT, replacing what it held.
ftp_publish() {
    local root=$1
    shift
    "$TOOL" publish src out "$@" >/dev/null
    find "$root" -mindepth 1 -delete
    cp -r out/. "$root/"
    chmod -R a+rX "$root"
}

# http_root: sets HTTP_ROOT to a folder of nginx's document root for this test, emptied, and
# HTTP_HOST to the host field that reaches it ("127.0.0.1:PORT/folder").
http_root() {
    HTTP_ROOT="$E2E_SERVERS/nginx/www/$TEST_NAME"
    rm -rf "$HTTP_ROOT"
    mkdir -p "$HTTP_ROOT"
    HTTP_HOST="127.0.0.1:$(cat "$E2E_SERVERS/nginx/port")/$TEST_NAME"
}

# refusing_ftp_line NAME: a server line on port 21 of a loopback address nobody listens on.
refusing_ftp_line() {
    echo "$1 127.254.$((RANDOM % 250 + 1)).$((RANDOM % 250 + 2)) 21 2000 anonymous"
}

# new_list DIR: starts the update list of the publication in DIR.
new_list() {
    printf 'ORVANE UPDATE LIST\r\n' >"$1/update3.dat"
}

# remote_of LOCAL: the server's name for a local name (no folders, no backslashes).
remote_of() {
    echo "${1//\\/_}"
}

# publish_e DIR LOCAL VERSION FILE: FILE gzip-compressed as a new-file entry of type E.
publish_e() {
    local remote
    remote=$(remote_of "$2").gz
    gzip -9 -n -c "$4" >"$1/$remote"
    printf 'E %s %s %s %s\r\n' "$remote" "$2" "$3" "$(stat -c %s "$1/$remote")" >>"$1/update3.dat"
}

# publish_o DIR LOCAL VERSION FILE: FILE served as it is (type O).
publish_o() {
    local remote
    remote=$(remote_of "$2")
    cp "$4" "$1/$remote"
    printf 'O %s %s %s %s\r\n' "$remote" "$2" "$3" "$(stat -c %s "$1/$remote")" >>"$1/update3.dat"
}

# publish_c DIR LOCAL VERSION NAME=FILE...: a gzip-compressed package of the members (type C).
publish_c() {
    local dir=$1 local=$2 version=$3 remote
    shift 3
    remote=$(remote_of "$local").gz
    "$TOOL" pack "$SCRATCH/package.tmp" "$@" >/dev/null
    gzip -9 -n -c "$SCRATCH/package.tmp" >"$dir/$remote"
    rm -f "$SCRATCH/package.tmp"
    printf 'C %s %s %s %s\r\n' "$remote" "$local" "$version" "$(stat -c %s "$dir/$remote")" \
        >>"$dir/update3.dat"
}

# new_game DIR LINE...: a game folder whose isp0.dat lists the server lines, the first one
# remembered as the player's choice.
new_game() {
    local dir=$1 line
    shift
    mkdir -p "$dir"
    : >"$dir/isp0.dat"
    for line in "$@"; do
        printf '%s\r\n' "$line" >>"$dir/isp0.dat"
    done
    printf 'end\r\n' >>"$dir/isp0.dat"
    printf '0\r\n' >"$dir/isp1.dat"
}

# patch DIR ARGS...: runs the patcher headless on the game folder; its standard error goes to
# out.log, its exit status to STATUS.
patch() {
    local dir=$1
    shift
    STATUS=0
    "$ORVANE" --headless --dir "$dir" "$@" 2>"$SCRATCH/out.log" || STATUS=$?
}

# expect_status N: the last run ended with exit status N.
expect_status() {
    [ "$STATUS" -eq "$1" ] || fail "exit status $STATUS, expected $1"
}

# expect_output TEXT: the last run wrote this line (after "orvane: ").
expect_output() {
    grep -qxF "orvane: $1" "$SCRATCH/out.log" || fail "no line \"orvane: $1\""
}

# expect_no_output TEXT: the last run did not write this line.
expect_no_output() {
    ! grep -qxF "orvane: $1" "$SCRATCH/out.log" || fail "unexpected line \"orvane: $1\""
}

# expect_same PATH CONTENT-FILE: PATH holds the bytes of CONTENT-FILE.
expect_same() {
    cmp -s "$1" "$2" || fail "$1 differs from $2"
}

# expect_list DIR LINE...: update2.dat of DIR holds exactly these lines, each with CR LF.
expect_list() {
    local dir=$1
    shift
    printf '%s\r\n' "$@" >"$SCRATCH/expected.list"
    cmp -s "$dir/update2.dat" "$SCRATCH/expected.list" || fail "update2.dat is
$(cat -A "$dir/update2.dat")
expected
$(cat -A "$SCRATCH/expected.list")"
}

# keygen NAME: NAME.secret and NAME.public, a new key pair.
keygen() {
    "$TOOL" keygen "$SCRATCH/$1.secret" "$SCRATCH/$1.public" >/dev/null
}

# fixed_key NAME N: NAME.secret and NAME.public, key pair N (1 or 2) of RFC 8032's test
# vectors. Making a key under Wine can bring its wineserver down while other programs start,
# so tests that only sign take these.
fixed_key() {
    local seed pub
    case $2 in
    1) seed=9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60
       pub=d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a ;;
    2) seed=4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb
       pub=3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c ;;
    *) fail "fixed_key: no key $2" ;;
    esac
    printf 'orvane-ed25519-secret %s %s\n' "$seed" "$pub" >"$SCRATCH/$1.secret"
    printf '%s\n' "$pub" >"$SCRATCH/$1.public"
}

# trust_game DIR KEYNAME: FtpConfig.ini of DIR names the public key of KEYNAME.
trust_game() {
    printf '[TRUST]\r\nKEY=%s\r\n' "$(tr -d '\r\n' <"$SCRATCH/$2.public")" >"$1/FtpConfig.ini"
}

# big_game DIR N: a game build of N small files in DIR/data, whose signed list is past 64 KiB
# from about 400 files.
big_game() {
    mkdir -p "$1/data"
    local i
    for i in $(seq 1 "$2"); do
        printf 'content of file %d\n' "$i" >"$1/data/file$i.dat"
    done
}

# pad_list LIST: LIST with 70 KiB of file lines added after its signed bytes.
pad_list() {
    local i
    for i in $(seq 1 400); do
        printf 'E pad%d.gz pad%d.dat 1 10 sha256=%064d\r\n' "$i" "$i" 0
    done >>"$1"
}

# sign_with LIST KEYNAME: writes update3.sig beside LIST, signed by openssl (not by the
# patcher's own code) with the seed of KEYNAME.secret: plain Ed25519 over the context line
# "orvane-list-sha512-v1" and the 64 bytes of the list's SHA-512.
sign_with() {
    local seed
    seed=$(awk '{print $2}' "$SCRATCH/$2.secret")
    printf '302e020100300506032b657004220420%s' "$seed" | xxd -r -p >"$SCRATCH/sign.der"
    { printf 'orvane-list-sha512-v1\n'; openssl dgst -sha512 -binary "$1"; } >"$SCRATCH/sign.msg"
    openssl pkeyutl -sign -rawin -inkey "$SCRATCH/sign.der" -keyform DER -in "$SCRATCH/sign.msg" |
        xxd -p -c 64 | tr -d '\n' >"$(dirname "$1")/update3.sig"
    printf '\r\n' >>"$(dirname "$1")/update3.sig"
    rm -f "$SCRATCH/sign.der" "$SCRATCH/sign.msg"
}

# requests_settled: waits until nginx has logged the requests made so far. nginx logs a
# request once it is finished, which may be just after the client has seen the last byte:
# a request made after them (a marker, answered 404) is logged after them by its one worker.
requests_settled() {
    local marker="/$TEST_NAME/settled-$RANDOM$RANDOM" _
    curl -s -o /dev/null "http://127.0.0.1:$(cat "$E2E_SERVERS/nginx/port")$marker" || true
    for _ in $(seq 1 200); do
        grep -qF "$marker " "$E2E_SERVERS/nginx/access.log" && return 0
        sleep 0.05
    done
    fail "nginx did not log the marker request $marker"
}

# requests: the paths of this test's folder that nginx served since access.log was last
# emptied, one a line (HTTP tests run at the same time, each in a folder of its own).
requests() {
    awk -v mine="/$TEST_NAME/" 'index($1, mine) == 1 && index($1, mine "settled-") != 1 {
        print $1 }' "$E2E_SERVERS/nginx/access.log"
}

# fetched_since N: the paths of this test's folder fetched after its first N logged requests,
# the update list and its signature left out, sorted, on one line.
fetched_since() {
    requests | tail -n +$(($1 + 1)) | grep -v -e '/update3.dat$' -e '/update3.sig$' |
        sort | tr '\n' ' '
}

# stop_windowed PID: ends the wrapper PID of a windowed orvane.exe started with --dir game, and
# the Windows program itself when it was started from this folder (its pid is Wine's, not the
# wrapper's), so no copy outlives the test and holds ctest's output open.
stop_windowed() {
    kill "$1" 2>/dev/null || true
    local pid
    for pid in $(pgrep -f 'orvane\.exe --dir game' || true); do
        [ "$(readlink "/proc/$pid/cwd" 2>/dev/null)" = "$PWD" ] && kill "$pid" 2>/dev/null || true
    done
}
