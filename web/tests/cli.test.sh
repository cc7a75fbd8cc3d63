#!/bin/sh
# cli.mjs as the console is run: over a stream in bounded memory, with a line far longer
# than a read, and with its statuses and messages when standard output is closed, full
# or a pipe whose reader is gone (SIGPIPE ignored), and when standard input is a
# directory.
# usage: cli.test.sh path/to/cli.mjs
set -eu
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "$1"
    exit 1
}
banner='Tarsk toy language: enter simple formula (e.g. x=3/0 ), 
print statement !, or just expression e.g. 3*(5+x)
'

# A line of 70,000 brackets, more than one read holds, then a short line; then a last
# line of 2,000 brackets without a line feed.
{ head -c 70000 /dev/zero | tr '\0' '('; printf '\n2+2\n'; head -c 2000 /dev/zero | tr '\0' '('; } \
    >"$work/long"
"$cli" <"$work/long" >"$work/out"
expected="$banner
(((.. line too long (more than 1047 characters)

>> = 4

(((.. line too long (more than 1047 characters)"
[ "$(cat "$work/out")" = "$expected" ] || fail "long lines: $(head -c 300 "$work/out")"

# The most memory cli.mjs held over lines of the given megabytes of input, in KiB.
peakOver() {
    head -c "$1"M /dev/zero | tr '\0' '\n' | sed 's/^/1/' >"$work/lines"
    "$cli" <"$work/lines" >"$work/out" &
    pid=$!
    peak=0
    while kill -0 "$pid" 2>/dev/null; do
        now=$(sed -n 's/^VmHWM:[^0-9]*\([0-9]*\).*/\1/p' "/proc/$pid/status" 2>/dev/null || true)
        [ -z "$now" ] || peak=$now
        sleep 0.05
    done
    wait "$pid" || fail "exit status $? over $1 MB"
    [ "$(wc -c <"$work/out")" -eq $((${#banner} + 1 + 8 * $(wc -l <"$work/lines"))) ] ||
        fail "the output over $1 MB is $(wc -c <"$work/out") bytes"
}
peakOver 1
small=$peak
peakOver 8
large=$peak
[ $((large - small)) -lt 49152 ] || fail "8 MB of input took $large KiB, 1 MB $small KiB"
echo "peak memory: $small KiB over 1 MB of input, $large KiB over 8 MB"

# Through a pipe whose reader starts late, so that cli.mjs waits for it to drain many
# times: the same output, nothing on standard error.
"$cli" <"$work/lines" 2>"$work/errors" | { sleep 1; cat; } >"$work/late"
[ ! -s "$work/errors" ] || fail "a pipe read late: $(head -c 300 "$work/errors")"
cmp -s "$work/late" "$work/out" || fail "a pipe read late: $(wc -c <"$work/late") bytes"

# The status of cli.mjs, its standard error in $work/errors.
status=0
expectFailure() {
    [ "$status" -eq 1 ] || fail "$1: exit status $status"
    [ "$(cat "$work/errors")" = "$2" ] || fail "$1: $(cat "$work/errors")"
}
printf '1+1\n' | "$cli" >&- 2>"$work/errors" || status=$?
expectFailure "standard output closed" "tarsk: write error: Bad file descriptor"
status=0
printf '1+1\n' | "$cli" >/dev/full 2>"$work/errors" || status=$?
expectFailure "a full device" "tarsk: write error: No space left on device"
status=0
"$cli" <"$work" >/dev/null 2>"$work/errors" || status=$?
expectFailure "a directory for input" "tarsk: read error: Is a directory"
(
    trap '' PIPE
    status=0
    "$cli" <"$work/lines" 2>"$work/errors" || status=$?
    echo "$status" >"$work/status"
) | head -c 1 >/dev/null
status=$(cat "$work/status")
expectFailure "a closed pipe" "tarsk: write error: Broken pipe"
echo "long lines, bounded memory and every failure as the console reports them"
