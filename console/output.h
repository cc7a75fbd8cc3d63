// Standard output through one large buffer.
//
// Writing a system call per line would dominate the time of a piped script, so output
// collects here and goes out when the buffer fills, when the program is about to wait
// for input, and at exit. A failed write puts the stream in its bad state and keeps the
// system's reason for the message.
#pragma once

#include <memory>
#include <streambuf>

namespace tarsk {

class FileOutput : public std::streambuf {
public:
    explicit FileOutput(int fd);

    // The errno of the first failed write, or 0.
    int failure() const { return failure_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    bool drain();

    int fd_;
    int failure_ = 0;
    // Left unfilled: a start fills none of its pages, and a short run touches one.
    std::unique_ptr<char[]> buffer_;
};

} // namespace tarsk
