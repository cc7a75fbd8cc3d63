#!/usr/bin/env bash
# The expected transcripts and the README write a NaN as x86 prints it: the NaN that an
# invalid operation such as 0/0 yields has its sign bit set there and prints -nan, and
# negated it prints nan. Other machines leave that bit clear (ARM, s390x), and the text
# of a NaN is the platform's. This filter learns what the program prints for 0/0 and
# -(0/0) and copies its input with the value of every result line that is -nan or nan
# (">> = -nan", ">> x= nan") replaced by those two texts; on x86 it changes nothing,
# and every other byte is copied as it is. It fails when either text is not a NaN's.
# Usage: machineNan.sh PROGRAM <expected >expected-on-this-machine
set -u
program=$1
learned=$(printf '0/0\n-(0/0)\n' | "$program" | sed -n 's/^>> = //p')
invalid=$(sed -n 1p <<<"$learned")
negated=$(sed -n 2p <<<"$learned")
for text in "$invalid" "$negated"; do
  if [ "$text" != nan ] && [ "$text" != -nan ]; then
    echo "the program printed \"$text\" for 0/0 or -(0/0), not a NaN" >&2
    exit 1
  fi
done
awk -v invalid="$invalid" -v negated="$negated" '
  /^>> [^ =]*= -?nan$/ {
    sign = substr($0, length($0) - 3, 1) == "-"
    print substr($0, 1, length($0) - (sign ? 4 : 3)) (sign ? invalid : negated)
    next
  }
  { print }
'
