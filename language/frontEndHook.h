// What the engine asks of the front end it runs under.
//
// A long line (a pass over many readers, a long listing) must still answer its user: the
// console stops it on Ctrl-C and writes out output that has waited too long. The engine
// knows neither; it asks through the hook that the front end installs in its session,
// before the first line, and tells it there of a line abandoned for want of memory,
// which the page must leave out of what it saves. Each function gets the context the
// hook was installed with. Until a hook is installed nothing stops a line, nothing is
// flushed early and an abandoned line is only reported.
#pragma once

namespace tarsk {

struct FrontEndHook {
    // True once the user asked to stop the line being evaluated; null for never.
    // Propagation looks before each formula it would evaluate again, a listing before
    // each row, the session at the end of each line.
    bool (*stopRequested)(void* context) noexcept = nullptr;
    // Writes out output that has waited long enough; null for nothing to do. Called
    // between lines, before each formula that propagation evaluates again, and during
    // the table's long stretches of work (table/progress.h).
    void (*flushWhenDue)(void* context) = nullptr;
    // Told that the session abandoned the line under way for want of memory, after its
    // output so far went out and before the notice; null for nothing to do.
    void (*lineAbandoned)(void* context) noexcept = nullptr;
    // Handed to each of the functions.
    void* context = nullptr;
};

} // namespace tarsk
