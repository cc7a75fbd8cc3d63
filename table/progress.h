// Long stretches of work inside the table.
//
// Most of the table's operations take a few lookups, but two grow with the table: the
// growth of the name index rehashes every name, and the snapshot of a name's readers
// visits every reader (about 100 ms for two million names, or a million readers). A
// front end that bounds how long its output waits must be asked during them too, and
// the table knows nothing of front ends: whoever sits above hands the table a function
// that it calls at least once in every progressStep steps of such a stretch.
#pragma once

#include <cstddef>

namespace tarsk {

// The most names rehashed, or readers visited, between two calls of the progress hook.
constexpr std::size_t progressStep = 4096;

// The function that long stretches of work call, with the context it was given; a null
// function for none.
struct TableProgress {
    void (*report)(void* context) = nullptr;
    void* context = nullptr;

    void operator()() const
    {
        if (report != nullptr)
            report(context);
    }
};

} // namespace tarsk
