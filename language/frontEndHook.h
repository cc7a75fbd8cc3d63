// What the engine asks of the front end it runs under.
//
// A long line (a pass over many readers, a long listing) must still answer its user: the
// console stops it on Ctrl-C and writes out output that has waited too long. The engine
// knows neither; it asks through the hook that the front end installs once, before the
// first line, and tells it there of a line abandoned for want of memory, which the page
// must leave out of what it saves. Until then nothing stops a line, nothing is flushed
// early and an abandoned line is only reported.
#pragma once

namespace tarsk {

struct FrontEndHook {
    // True once the user asked to stop the line being evaluated; null for never.
    bool (*stopRequested)() noexcept = nullptr;
    // Writes out output that has waited long enough; null for nothing to do.
    void (*flushWhenDue)() = nullptr;
    // Told that the session abandoned the line under way for want of memory, after its
    // output so far went out and before the notice; null for nothing to do.
    void (*lineAbandoned)() noexcept = nullptr;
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

// Tells the front end that the session abandoned the line under way.
void lineAbandoned() noexcept;

} // namespace tarsk
