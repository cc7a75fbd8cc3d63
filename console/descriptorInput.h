// Standard input, read in chunks for the line splitter.
//
// Before every read that may block, the output stream is flushed, so whoever waits on
// tarsk has seen everything it wrote (while input keeps tarsk busy, console/timedFlush.h
// bounds how long output waits). A non-blocking descriptor is waited on with poll:
// running out of input for now is not an error.
#pragma once

#include "language/lineInput.h"
#include "language/textOutput.h"

namespace tarsk {

// The chunks of fd, flushing flushBeforeWait before each read.
LineInput::ChunkSource descriptorChunks(int fd, TextOutput& flushBeforeWait);

} // namespace tarsk
