#!/bin/sh
# The program under a limit of its address space (ulimit -v): 200,000 new variables need
# far more than the limit leaves, then come an expression and a listing of the first
# variable. Every line whose storing runs out of memory is abandoned with one notice on
# standard error, the session goes on, standard output is the same as without a limit
# (each line's echo comes before its storing), and the exit status is 1.
# usage: addressSpaceLimit.sh path/to/tarsk sanitized
set -eu
program=$1
if [ "$2" = 1 ]; then
    echo "skipped: AddressSanitizer reserves more address space than the limit leaves"
    exit 77
fi
limitKiB=20000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk 'BEGIN { for (i = 0; i < 200000; i++) printf "v%d=%d\n", i, i; print "1+1"; print "!v0" }' \
    >"$work/in"
"$program" <"$work/in" >"$work/expected"

status=0
(ulimit -v "$limitKiB" && exec "$program" <"$work/in" >"$work/out" 2>"$work/errors") || status=$?
fail() {
    echo "$1"
    head -c 2000 "$work/errors"
    exit 1
}
[ "$status" -eq 1 ] || fail "exit status $status, not 1"
[ -s "$work/errors" ] || fail "no line was abandoned under ulimit -v $limitKiB"
if grep -vqx 'tarsk: out of memory: the line was abandoned' "$work/errors"; then
    fail "standard error holds more than the notices of abandoned lines"
fi
cmp "$work/expected" "$work/out" || fail "standard output differs from the run without a limit"
tail -n 4 "$work/out" | grep -qx 'v0	0 (v0=0)' || fail "the first variable is not listed"
echo "$(wc -l <"$work/errors") of 200002 lines abandoned under ulimit -v $limitKiB"
