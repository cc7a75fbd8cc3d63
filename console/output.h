// Standard output through one large buffer.
//
// Writing a system call per line would dominate the time of a piped script, so output
// collects here and goes out when the buffer fills, when the program is about to wait
// for input, when what it holds has waited too long (console/timedFlush.h), and at exit.
// A failed write fails the stream and keeps the system's reason for the message.
#pragma once

#include "language/textOutput.h"

#include <cstdint>
#include <memory>

namespace tarsk {

class FileOutput : public TextOutput {
public:
    explicit FileOutput(int fd);

    // The errno of the first failed write, or 0.
    int failure() const { return failure_; }

    // Whether the buffer holds output that was written maxAge milliseconds ago or
    // earlier; reads the clock only when the buffer holds any.
    bool holdsOutputOlderThan(std::int64_t maxAge) const noexcept;

private:
    // Writes out what the buffer holds, and closes it.
    bool sync() override;
    bool overflow() override;
    void open() noexcept;

    int fd_;
    int failure_ = 0;
    // When the oldest byte in the buffer was written, in milliseconds of the monotonic
    // clock. The buffer is closed while empty, so that the first byte after a sync
    // comes through overflow, which opens it.
    std::int64_t pendingSince_ = 0;
    // Left unfilled: a start fills none of its pages, and a short run touches one.
    std::unique_ptr<char[]> buffer_;
};

} // namespace tarsk
