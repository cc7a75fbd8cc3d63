/*
 * Runs the program under test once in a forked child and returns how it ended and what it wrote.
 * The parent fills a scratch input file, forks, waits, and only then reads the scratch files back.
 * Between fork and exec the child wires its streams, the SIGPIPE disposition and the stack limit.
 * Files rather than pipes capture the output, so the child cannot block on a full pipe while the
 * parent waits.
 */
#include "runProgram.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarskTest {

const std::string banner = "Tarsk toy language: enter simple formula (e.g. x=3/0 ), \n"
                           "print statement !, or just expression e.g. 3*(5+x)\n"
                           "\n";

namespace {

// A file that exists for one run and is removed afterwards.
class ScratchFile {
public:
    ScratchFile()
    {
        // mkstemp writes the unique name over the X's, so this has to be a writable array.
        char name[] = "/tmp/tarsk-program-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0)
            throw std::runtime_error("mkstemp failed");
        ::close(fd);
        path_ = name;
    }
    ~ScratchFile() { std::remove(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return path_; }
    std::string read() const
    {
        std::ifstream file(path_, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    void write(const std::string& text) const
    {
        // The temporary stream is flushed and closed at the end of this statement, so the text is
        // in the file before runProgram forks.
        std::ofstream(path_, std::ios::binary) << text;
    }

private:
    std::string path_;
};

// In the child: only async-signal-safe calls until exec.
[[noreturn]] void startChild(const ProgramSetup& setup, const char* inputPath,
                             const char* outputPath, int pipeWriter, const char* errorPath)
{
    const int input = ::open(inputPath, O_RDONLY);
    const int output = pipeWriter >= 0 ? pipeWriter : ::open(outputPath, O_WRONLY | O_TRUNC);
    const int errors = ::open(errorPath, O_WRONLY | O_TRUNC);
    if (input < 0 || output < 0 || errors < 0)
        ::_exit(126);
    ::dup2(input, STDIN_FILENO);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(errors, STDERR_FILENO);
    if (setup.closeInputAndOutput) {
        ::close(STDIN_FILENO);
        ::close(STDOUT_FILENO);
    }
    ::signal(SIGPIPE, setup.ignoreBrokenPipe ? SIG_IGN : SIG_DFL);
    if (setup.stackLimitKiB > 0) {
        const rlim_t bytes = static_cast<rlim_t>(setup.stackLimitKiB) * 1024;
        rlimit limit{};
        ::getrlimit(RLIMIT_STACK, &limit);
        // With stackLimitKiB 40, hardStackLimit false and hardStackLimitKiB 80, the limits become
        // 40960 and 81920 bytes; with hardStackLimitKiB 0 the inherited hard limit stays.
        limit.rlim_cur = bytes;
        if (setup.hardStackLimit)
            limit.rlim_max = bytes;
        else if (setup.hardStackLimitKiB > 0)
            limit.rlim_max = static_cast<rlim_t>(setup.hardStackLimitKiB) * 1024;
        if (::setrlimit(RLIMIT_STACK, &limit) != 0)
            ::_exit(126);
    }
    ::execl(TARSK_PROGRAM, TARSK_PROGRAM, static_cast<char*>(nullptr));
    ::_exit(127);
}

} // namespace

ProgramRun runProgram(const ProgramSetup& setup)
{
    ScratchFile input, output, errors;
    input.write(setup.input);
    const std::string inputPath = setup.inputPath.empty() ? input.path() : setup.inputPath;
    const std::string outputPath = setup.outputPath.empty() ? output.path() : setup.outputPath;
    int pipeEnds[2] = {-1, -1};
    // The read end is closed before the fork, so the child inherits no reader and its writes to
    // standard output meet a broken pipe.
    if (setup.outputToClosedPipe) {
        if (::pipe(pipeEnds) != 0)
            throw std::runtime_error("pipe failed");
        ::close(pipeEnds[0]);
    }
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    // The child leaves through exec or _exit and so skips the ScratchFile destructors, which would
    // delete the files the parent still has to read.
    if (child == 0)
        startChild(setup, inputPath.c_str(), outputPath.c_str(), pipeEnds[1],
                   errors.path().c_str());
    if (pipeEnds[1] >= 0)
        ::close(pipeEnds[1]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        throw std::runtime_error("waitpid failed");
    ProgramRun run;
    // Failures in startChild arrive here too: 126 when the setup failed, 127 when exec did.
    if (WIFEXITED(status))
        run.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    if (setup.outputPath.empty() && !setup.outputToClosedPipe)
        run.output = output.read();
    run.errors = errors.read();
    return run;
}

} // namespace tarskTest
