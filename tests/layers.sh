#!/bin/sh
# The layers include only what lies below them: the table and the numbers nothing of
# tarsk, the language only those two, and the two front ends never each other and of the
# engine only its public headers (language/session.h and those it names); the unit tests
# in tests/<layer> as their layer does. Prints every include that points the wrong way
# and fails if there is one.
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
# The engine's public headers, which a front end or a program that embeds tarsk includes.
public='session|textOutput|lineInput|frontEndHook|diagnostic|numberFormat|completion'
onlyPublic() {
    folder=$1
    if find "$folder" -name '*.h' -o -name '*.cpp' | sort |
        xargs grep -n -E '^#include "(table|numbers|language)/' |
        grep -v -E "#include \"language/($public)\.h\""; then
        echo "$folder/ includes a header of the engine that is not public"
        status=1
    fi
}
forbid table 'numbers|language|console|web'
forbid numbers 'table|language|console|web'
forbid language 'console|web'
forbid console 'web'
forbid web 'console'
# The unit tests of a layer, which link only that layer and those below it.
forbid tests/table 'numbers|language|console|web'
forbid tests/numbers 'table|language|console|web'
forbid tests/language 'console|web'
forbid tests/console 'web'
onlyPublic console
onlyPublic web
onlyPublic examples
exit $status
