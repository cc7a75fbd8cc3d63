// Running the tarsk program as a child process with its standard streams set up by the
// test: standard input from text, a file or a pipe the test writes while the program
// runs; standard output captured, sent to a file such as /dev/full, into a pipe whose
// reader is gone or into a pipe the test reads while the program runs; standard error
// captured. Also the disposition of SIGPIPE, closed streams, limits on the stack and
// the program's priority. The program inherits no other descriptor of the test.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace tarskTest {

struct ProgramSetup {
    std::string program;          // the program to run; empty: this build's tarsk
    std::vector<std::string> arguments; // after the program's name
    std::string input;            // what standard input holds, unless set otherwise below
    std::string inputPath;        // a file to open as standard input
    bool feedInput = false;       // standard input a pipe that the test writes, input()
    bool nonBlockingInput = false; // that pipe non-blocking before the program starts
    std::string outputPath;       // a file to open as standard output instead of capturing it
    int outputDescriptor = -1;    // or a descriptor of the test's, such as a socket
    bool readOutput = false;      // standard output a pipe that the test reads, output()
    bool nonBlockingOutput = false; // that pipe non-blocking before the program starts
    bool outputToClosedPipe = false;
    bool ignoreBrokenPipe = false;
    bool closeInputAndOutput = false; // start with standard input and output closed
    long stackLimitKiB = 0;       // 0 keeps the limit the test runs under
    bool hardStackLimit = true;   // the limit is the hard one too, not only the soft one
    long hardStackLimitKiB = 0;   // with hardStackLimit false: a hard limit of its own
    int niceness = 0;             // the program's nice value, when above 0
    // The stack at the same place in every run (no address space randomisation), so
    // that runs under other limits compare by the byte.
    bool fixedStackPlace = false;
};

struct ProgramRun {
    int exitStatus = -1;          // -1 when the program did not exit normally
    int signal = 0;               // the signal that ended it, or 0
    std::string output;           // captured standard output
    std::string errors;           // standard error
    long peakMemoryKiB = 0;       // the most memory the program held at once
    double processorSeconds = 0;  // the processor time it used, in user and kernel mode
};

// A file that exists for one run and is removed afterwards.
class ScratchFile {
public:
    ScratchFile();
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return path_; }
    std::string read() const;
    void write(const std::string& text) const;

private:
    std::string path_;
};

// One run of the program, started by the constructor (which throws std::runtime_error
// when it cannot start it). Its end closes the test's pipe ends and waits for the
// program, unless wait() did.
class ChildProgram {
public:
    explicit ChildProgram(const ProgramSetup& setup);
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    pid_t pid() const { return pid_; }
    // The writing end of standard input with feedInput, else -1.
    int input() const { return input_; }
    // The reading end of standard output with readOutput, else -1.
    int output() const { return output_; }
    void closeInput();

    // Waits until the program has ended: how it ended, what it wrote where captured.
    ProgramRun wait();

private:
    bool captureOutput_ = false;
    ScratchFile inputFile_, outputFile_, errorFile_;
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

// One run from start to end.
ProgramRun runProgram(const ProgramSetup& setup);

// Everything read from fd until the end of its data.
std::string readToEnd(int fd);

// The two banner lines and the empty line that open every session. Inline, so that it is
// made before any test file's own constants that are built from it.
inline const std::string banner = "Tarsk toy language: enter simple formula (e.g. x=3/0 ), \n"
                                  "print statement !, or just expression e.g. 3*(5+x)\n"
                                  "\n";

} // namespace tarskTest
