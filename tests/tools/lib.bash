# Sourced by the tool tests: $1 is the tool, $2 a scratch folder, made afresh and entered.
set -euo pipefail
TOOL=$1
DIR=$2
rm -rf "$DIR"
mkdir -p "$DIR"
cd "$DIR"

# fail MESSAGE: ends the test with the script's name and the message.
fail() {
    echo "$(basename "$0"): $*" >&2
    exit 1
}

# expect STATUS STDERR ARGS...: runs the tool with ARGS, its output in ./stdout and ./stderr;
# fails unless it exits with STATUS and its stderr is exactly the line(s) STDERR.
expect() {
    local want_status=$1 want_err=$2 status=0
    shift 2
    "$TOOL" "$@" > stdout 2> stderr || status=$?
    [ "$status" -eq "$want_status" ] ||
        fail "$*: status $status, expected $want_status; stderr: $(cat stderr)"
    printf '%s\n' "$want_err" > expected.err
    cmp -s stderr expected.err || fail "$*: stderr is '$(cat stderr)', expected '$want_err'"
}

# usage_error COMMAND USAGE: the two lines a usage error ends with.
usage_error() {
    printf 'usage: orvane-tool %s %s\n(orvane-tool %s --help tells more)' "$1" "$2" "$1"
}

# no_leftovers: fails when a temporary file of a replacing write is left in this folder.
no_leftovers() {
    local left
    left=$(find . -name '*.tmp' | head -n 5)
    [ -z "$left" ] || fail "temporary files left behind: $left"
}
