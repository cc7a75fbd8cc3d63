#!/usr/bin/env bash
# The README shows the guide's example session verbatim: each of the files given here
# must equal one fenced block of the README, byte for byte, so that the two cannot drift.
set -u
readme=$1
shift
blocks=$(mktemp -d)
trap 'rm -rf "$blocks"' EXIT

awk -v dir="$blocks" '
    /^```/ { if (inside) { inside = 0; close(file) } else { inside = 1; n++; file = dir "/" n; printf "" > file } next }
    inside { print > file }
' "$readme"

failed=0
for wanted in "$@"; do
    found=0
    for block in "$blocks"/*; do
        if cmp -s "$wanted" "$block"; then found=1; break; fi
    done
    if [ "$found" -eq 0 ]; then
        echo "no fenced block of $readme equals $wanted"
        failed=1
    fi
done
exit $failed
