#!/bin/sh
# The engine's libraries hold no mutable data at namespace or function scope: built
# without link-time optimisation, libtarsk_table.a, libtarsk_numbers.a and
# libtarsk_language.a define no symbol in the data or zero-filled sections (nm's B, D, b
# and d) but the facts about the machine named below, read once, and the records the
# compiler makes read-only once relocated (type information, virtual tables). Prints
# every other such symbol and fails if there is one.
dir="${1:?directory of the libraries}"
# Facts about the machine that the engine may keep: whether it has a fused multiply-add
# (numbers/powerFast.cpp).
allowed='::hasFusedMultiplyAdd$|^(typeinfo for|typeinfo name for|vtable for) '
status=0
for layer in table numbers language; do
    library="$dir/libtarsk_$layer.a"
    if [ ! -f "$library" ]; then
        echo "$library is missing"
        exit 2
    fi
    found=$(nm -C --defined-only "$library" | awk '$2 ~ /^[BDbd]$/ { $1 = ""; $2 = ""; sub(/^  /, ""); print }' |
        grep -v -E "$allowed")
    if [ -n "$found" ]; then
        echo "$library defines mutable data:"
        echo "$found"
        status=1
    fi
done
exit $status
