#!/usr/bin/env bash
# The README shows the guide's example session verbatim: each of the files given here
# must equal one fenced block of the README, byte for byte, so that the two cannot drift.
# And every "`expression` prints `value`" that the README or the manual page states is
# typed into the program, which must print that value as the expression's result (a
# NaN as this machine prints it: machineNan.sh).
# Usage: readmeExample.sh PROGRAM README MANPAGE FILE...
set -u
program=$1
readme=$2
manpage=$3
shift 3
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

# The statements, one per line; a statement may run over a line end of its paragraph.
statements() {
    tr '\n' ' ' | grep -o '`[^`]*` prints `[^`]*`'
}
# The manual page's bold and roman spans, \fB...\fP, read as the README's code spans.
manpageAsMarkdown() {
    sed 's/\\-/-/g; s/\\f[BIRP]/`/g' "$manpage"
}

for source in readme manpage; do
    if [ "$source" = readme ]; then
        claims=$(statements <"$readme")
    else
        claims=$(manpageAsMarkdown | statements)
    fi
    if [ -z "$claims" ]; then
        echo "no \"\`expression\` prints \`value\`\" found in the $source"
        failed=1
    fi
    while IFS= read -r claim; do
        [ -n "$claim" ] || continue
        expression=${claim#\`}
        expression=${expression%%\` prints \`*}
        value=${claim##*\` prints \`}
        value=${value%\`}
        output=$(printf '%s\n' "$expression" | "$program")
        result=$(printf '>> = %s\n' "$value" | "$(dirname "$0")/machineNan.sh" "$program") || exit 1
        if ! grep -Fqx "$result" <<<"$output"; then
            echo "the $source says $claim; the program printed:"
            echo "$output"
            failed=1
        fi
    done <<<"$claims"
done
exit $failed
