// Running the tarsk program as a child process with its standard streams set up by
// the test: the input from a file or text, the output captured, sent to a file such as
// /dev/full or into a pipe whose reader is gone, and an optional limit on the stack.
#pragma once

#include <string>

namespace tarskTest {

struct ProgramSetup {
    std::string input;            // what standard input holds, unless inputPath is set
    std::string inputPath;        // a file to open as standard input
    std::string outputPath;       // a file to open as standard output instead of capturing it
    bool outputToClosedPipe = false;
    bool ignoreBrokenPipe = false;
    bool closeInputAndOutput = false; // start with standard input and output closed
    long stackLimitKiB = 0;       // 0 keeps the limit the test runs under
    bool hardStackLimit = true;   // the limit is the hard one too, not only the soft one
    long hardStackLimitKiB = 0;   // with hardStackLimit false: a hard limit of its own
};

struct ProgramRun {
    int exitStatus = -1;          // -1 when the program did not exit normally
    int signal = 0;               // the signal that ended it, or 0
    std::string output;           // captured standard output
    std::string errors;           // standard error
};

ProgramRun runProgram(const ProgramSetup& setup);

// The two banner lines and the empty line that open every session.
extern const std::string banner;

} // namespace tarskTest
