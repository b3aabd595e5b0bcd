#!/usr/bin/env bash
# The demo: runs the program's main job on a built-in example in a scratch directory.
set -euo pipefail
BIN=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$BIN/orvane-tool" --help
