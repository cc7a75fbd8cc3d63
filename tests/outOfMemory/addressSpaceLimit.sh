#!/bin/sh
# The program under limits of its address space (ulimit -v).
#
# Under 20,000 KiB: 200,000 new variables need far more than that, then come an
# expression and a listing of the first variable. Every line whose storing runs out of
# memory is abandoned with one notice on standard error, the session goes on, standard
# output is the same as without a limit (each line's echo comes before its storing), the
# exit status is 1, and in both streams merged each notice follows the echo of its line.
#
# Then deep brackets after memory ran out: under limits from 9,000 to 27,000 KiB, once
# 120,000 variables have used up the heap, the line of 1047 opening brackets still
# evaluates in full and so does the line after it: the stack it needs was touched at
# start, and the stack cannot run out where the heap did.
#
# Then limits in small steps around the least under which the program starts: below it
# (down to where the dynamic loader itself fails) the program stops at once with
# "tarsk: out of memory" and status 1; above it, memory runs out at every point of a
# session in turn, and the program ends with status 0 or 1, never by a signal.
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

# Both streams in one file, as a terminal or a log shows them: each notice comes right
# after the echo of the line it abandons and before the empty line that ends it.
(ulimit -v "$limitKiB" && exec "$program" <"$work/in" >"$work/merged" 2>&1) || true
grep -qx 'tarsk: out of memory: the line was abandoned' "$work/merged" ||
    fail "no notice in the merged output"
awk -v notice='tarsk: out of memory: the line was abandoned' '
    $0 == notice {
        if (previous !~ /^>> v[0-9]+= [0-9]+$/) { print "line " NR ": a notice after \"" previous "\""; bad = 1; exit }
        emptyAt = NR + 1
    }
    NR == emptyAt && $0 != "" { print "line " NR ": \"" $0 "\" after a notice"; bad = 1; exit }
    { previous = $0 }
    END { exit bad }' "$work/merged" || fail "a notice stands out of its place in the merged output"

awk 'BEGIN { for (i = 0; i < 120000; i++) printf "v%d=1\n", i
             for (i = 0; i < 1047; i++) printf "("; print ""; print "2+2" }' >"$work/deep"
deepEnd=$(awk 'BEGIN { for (i = 0; i < 1047; i++) printf " "
                       print ".. identifier, number or '"'"'('"'"' expected"; print ""; print ">> = 4" }')
ranOut=0
for limit in $(seq 9000 1500 27000); do
    status=0
    (ulimit -v "$limit" && exec "$program" <"$work/deep" >"$work/out" 2>"$work/errors") || status=$?
    # Where the variables happen to fit (the C++ runtime's allocations differ from one
    # standard library to another), nothing is abandoned and the status is 0.
    wanted=0
    if [ -s "$work/errors" ]; then wanted=1; ranOut=$((ranOut + 1)); fi
    [ "$status" -eq "$wanted" ] ||
        fail "deep brackets under ulimit -v $limit: exit status $status, not $wanted"
    [ "$(tail -n 4 "$work/out" | head -n 3)" = "$deepEnd" ] ||
        fail "deep brackets under ulimit -v $limit: $(tail -c 200 "$work/out")"
done
[ "$ranOut" -ge 10 ] || fail "memory ran out under only $ranOut of 13 limits"
echo "deep brackets evaluated in full under 13 limits, after memory ran out under $ranOut"

# The status of the program under limit KiB with input from file; its standard error in
# $work/errors.
runUnder() {
    status=0
    (ulimit -v "$1" && exec "$program" <"$2" >/dev/null 2>"$work/errors") || status=$?
}

low=1024
high=262144
while [ $((high - low)) -gt 1 ]; do
    middle=$(((low + high) / 2))
    runUnder "$middle" /dev/null
    if [ "$status" -eq 0 ]; then high=$middle; else low=$middle; fi
done
least=$high

# Going down, the program stops at once with "tarsk: out of memory" and status 1, until
# the dynamic loader fails (127, or a crash inside it just above where it fails
# outright, which no program can prevent). The start's needs vary by a few KiB from run
# to run with where the kernel places the stack, so a start just under the least limit
# found may still succeed. What the start needs beyond loading (the stack it touches,
# the buffers) is at most 640 KiB.
stops=0
limit=$((least - 1))
while :; do
    runUnder "$limit" /dev/null
    case $status in
    0) [ $((least - limit)) -le 24 ] ||
           fail "under ulimit -v $limit, $((least - limit)) KiB below the least limit, tarsk started" ;;
    1) [ "$(cat "$work/errors")" = "tarsk: out of memory" ] ||
           fail "under ulimit -v $limit the start failed otherwise"
       stops=$((stops + 1)) ;;
    127) break ;;
    *) runUnder $((limit - 2)) /dev/null
       [ "$status" -eq 127 ] || fail "under ulimit -v $limit the start crashed above the loader's limit"
       break ;;
    esac
    limit=$((limit - 2))
done
[ "$stops" -gt 0 ] || fail "under ulimit -v $least and below no start stopped with the notice"
beyondLoading=$((least - limit))
[ "$beyondLoading" -le 640 ] || fail "the start needs $beyondLoading KiB beyond loading"

awk 'BEGIN { print "a0=1"; for (i = 1; i < 3000; i++) printf "a%d=a%d+1\n", i, i - 1
             print "a0=2"; print "!a1-a3"; print "1+1" }' >"$work/chain"
abandoned=0
for step in $(seq 0 127); do
    limit=$((least + 16 * step))
    runUnder "$limit" "$work/chain"
    case $status in
    0) ;;
    1) abandoned=$((abandoned + 1)) ;;
    *) fail "under ulimit -v $limit the session ended with status $status" ;;
    esac
    if grep -vqx -e 'tarsk: out of memory: the line was abandoned' -e 'tarsk: out of memory' \
        "$work/errors"; then
        fail "under ulimit -v $limit standard error holds more than notices"
    fi
done
[ "$abandoned" -gt 0 ] || fail "no limit from $least KiB up made a line fail"
echo "least limit $least KiB, $beyondLoading KiB above the loader's; $stops limits below it stop at start; $abandoned of 128 above abandon lines"
