// How long the output of a finished line may wait in the output buffer.
//
// While input keeps tarsk busy, output collects in one buffer (console/output.h); a kill
// would take what it holds along. So the line loop at the end of every line,
// propagation before every formula it evaluates again, and the table during its long
// stretches of work (table/progress.h), write the buffer out once it holds output
// maxOutputAge old: one long line does not hold back the results of the
// lines before it either. The console names its stream once; until then, as in the
// tests and the page, flushOutputWhenDue does nothing.
#pragma once

#include <cstdint>

namespace tarsk {

class FileOutput;

// The longest time, in milliseconds, that output waits in the buffer while tarsk is
// busy, give or take the clock's resolution and the time of 16 formulas or lines.
constexpr std::int64_t maxOutputAge = 50;

// Makes output the stream that flushOutputWhenDue bounds.
void timeOutput(FileOutput& output) noexcept;

// Flushes that stream when its buffer holds output maxOutputAge old; looks at the clock
// only at every 16th call.
void flushOutputWhenDue();

} // namespace tarsk
