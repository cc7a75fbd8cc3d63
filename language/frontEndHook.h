// What the engine asks of the front end it runs under.
//
// A long line (a pass over many readers, a long listing) must still answer its user: the
// console stops it on Ctrl-C and writes out output that has waited too long. The engine
// knows neither; it asks through the hook that the front end installs once, before the
// first line. Until then nothing stops a line and nothing is flushed early.
#pragma once

namespace tarsk {

struct FrontEndHook {
    // True once the user asked to stop the line being evaluated; null for never.
    bool (*stopRequested)() noexcept = nullptr;
    // Writes out output that has waited long enough; null for nothing to do.
    void (*flushWhenDue)() = nullptr;
};

// Makes hook the one the engine asks from now on.
void installFrontEndHook(const FrontEndHook& hook) noexcept;

// Whether the front end asks to stop the current line: propagation looks before each
// formula it would evaluate again, the session at the end of each line.
bool stopRequested() noexcept;

// Lets the front end write out waiting output: between lines, before each formula that
// propagation evaluates again, and during the table's long stretches of work
// (table/progress.h).
void flushWhenDue();

} // namespace tarsk
