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
