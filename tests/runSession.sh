#!/usr/bin/env bash
# Runs one session transcript: feeds <case>.in to the program and compares its standard
# output with <case>.out byte for byte; the exit status must be 0 and nothing may
# appear on standard error. A NaN in <case>.out is written as x86 prints it, and is
# compared with what this machine prints instead (machineNan.sh).
set -u
program=$1
input=$2
expected=${input%.in}.out
actual=$(mktemp)
errors=$(mktemp)
here=$(mktemp)
trap 'rm -f "$actual" "$errors" "$here"' EXIT

if grep -Eq '^>> [^ =]*= -?nan$' "$expected"; then
  "$(dirname "$0")/machineNan.sh" "$program" <"$expected" >"$here" || exit 1
  expected=$here
fi

"$program" <"$input" >"$actual" 2>"$errors"
status=$?
failed=0
if [ "$status" -ne 0 ]; then
  echo "exit status $status, expected 0"
  failed=1
fi
if [ -s "$errors" ]; then
  echo "unexpected output on standard error:"
  cat "$errors"
  failed=1
fi
if ! cmp -s "$expected" "$actual"; then
  echo "standard output differs from ${input%.in}.out:"
  diff -u --label expected --label actual "$expected" "$actual" | cat -A | head -n 60
  failed=1
fi
exit $failed
