#!/bin/sh
# The layers include only what lies below them: the table and the numbers nothing of
# tarsk, the language only those two, and the two front ends the engine but never each
# other. Prints every
# include that points the wrong way and fails if there is one.
cd "${1:?source directory}" || exit 2
status=0
forbid() {
    folder=$1
    above=$2
    if find "$folder" -name '*.h' -o -name '*.cpp' | sort |
        xargs grep -n -E "^#include \"($above)/"; then
        echo "$folder/ includes from $above/, which lies above it or beside it"
        status=1
    fi
}
forbid table 'numbers|language|console|web'
forbid numbers 'table|language|console|web'
forbid language 'console|web'
forbid console 'web'
forbid web 'console'
exit $status
