#include "childProgram.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarskTest {

ScratchFile::ScratchFile()
{
    // mkstemp replaces the X characters in place, so this has to be a writable array.
    char name[] = "/tmp/tarsk-program-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0)
        throw std::runtime_error("mkstemp failed");
    ::close(fd);
    path_ = name;
}

ScratchFile::~ScratchFile()
{
    std::remove(path_.c_str());
}

std::string ScratchFile::read() const
{
    std::ifstream file(path_, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void ScratchFile::write(const std::string& text) const
{
    // The temporary stream is flushed and closed at the end of this statement, so a child started
    // afterwards reads the full text.
    std::ofstream(path_, std::ios::binary) << text;
}

namespace {

// Reads errno, so it must follow the failed call before another call changes it.
[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// A descriptor that is closed at exec, so the program keeps only its standard streams.
int openForChild(const std::string& path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        fail("cannot open " + path);
    return fd;
}

struct Pipe {
    int reader, writer;
};

// A pipe whose ends are closed at exec.
Pipe openPipe()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        fail("pipe failed");
    return {ends[0], ends[1]};
}

void makeNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// The program's ends of its streams, and the test's ends of its pipes.
struct Streams {
    // -1 marks an end this run does not use. The first three go to the child; feed and reader stay
    // with the parent.
    int input = -1, output = -1, errors = -1;
    int feed = -1, reader = -1;
};

// In the child: only async-signal-safe calls until exec; argv is built before the fork.
[[noreturn]] void startChild(const ProgramSetup& setup, char* const* argv,
                             const Streams& streams)
{
    ::dup2(streams.input, STDIN_FILENO);
    ::dup2(streams.output, STDOUT_FILENO);
    ::dup2(streams.errors, STDERR_FILENO);
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        ::fcntl(fd, F_SETFD, 0); // kept at exec even where dup2 found it in place
    ::close_range(3, ~0U, 0);
    if (setup.closeInputAndOutput) {
        ::close(STDIN_FILENO);
        ::close(STDOUT_FILENO);
    }
    ::signal(SIGPIPE, setup.ignoreBrokenPipe ? SIG_IGN : SIG_DFL);
    if (setup.stackLimitKiB > 0) {
        const rlim_t bytes = static_cast<rlim_t>(setup.stackLimitKiB) * 1024;
        rlimit limit{};
        ::getrlimit(RLIMIT_STACK, &limit);
        limit.rlim_cur = bytes;
        if (setup.hardStackLimit)
            limit.rlim_max = bytes;
        else if (setup.hardStackLimitKiB > 0)
            limit.rlim_max = static_cast<rlim_t>(setup.hardStackLimitKiB) * 1024;
        if (::setrlimit(RLIMIT_STACK, &limit) != 0)
            ::_exit(126);
    }
    if (setup.niceness > 0)
        ::setpriority(PRIO_PROCESS, 0, setup.niceness);
    if (setup.fixedStackPlace) {
        const int persona = ::personality(0xffffffff);
        if (persona == -1 || ::personality(static_cast<unsigned long>(persona) | ADDR_NO_RANDOMIZE) == -1)
            ::_exit(126);
    }
    ::execv(argv[0], argv);
    ::_exit(127);
}

// Standard input as the set-up asks for it.
void openInput(const ProgramSetup& setup, const ScratchFile& file, Streams& streams)
{
    if (setup.feedInput) {
        // O_NONBLOCK belongs to the open pipe end, so it survives dup2 and exec, and the writing
        // end stays blocking.
        const Pipe pipe = openPipe();
        streams.input = pipe.reader;
        streams.feed = pipe.writer;
        if (setup.nonBlockingInput)
            makeNonBlocking(streams.input);
        return;
    }
    file.write(setup.input);
    streams.input = openForChild(setup.inputPath.empty() ? file.path() : setup.inputPath,
                                 O_RDONLY);
}

// Standard output as the set-up asks for it.
void openOutput(const ProgramSetup& setup, const ScratchFile& file, Streams& streams)
{
    if (setup.readOutput || setup.outputToClosedPipe) {
        const Pipe pipe = openPipe();
        streams.output = pipe.writer;
        if (setup.nonBlockingOutput)
            makeNonBlocking(streams.output);
        // With the reader gone before the fork, a write by the program raises SIGPIPE, or fails
        // with EPIPE if that signal is ignored. This choice wins over readOutput, leaving output()
        // at -1.
        if (setup.outputToClosedPipe)
            ::close(pipe.reader);
        else
            streams.reader = pipe.reader;
        return;
    }
    if (setup.outputDescriptor >= 0) {
        // A duplicate, because the constructor closes streams.output after the fork and the
        // caller's descriptor must stay open.
        streams.output = ::fcntl(setup.outputDescriptor, F_DUPFD_CLOEXEC, 0);
        if (streams.output < 0)
            fail("cannot duplicate the output descriptor");
        return;
    }
    // Without O_CREAT, an outputPath has to exist already.
    streams.output = openForChild(setup.outputPath.empty() ? file.path() : setup.outputPath,
                                  O_WRONLY | O_TRUNC);
}

} // namespace

ChildProgram::ChildProgram(const ProgramSetup& setup)
    : captureOutput_(setup.outputPath.empty() && setup.outputDescriptor < 0 &&
                     !setup.readOutput && !setup.outputToClosedPipe)
{
    const std::string program = setup.program.empty() ? TARSK_PROGRAM : setup.program;
    // The pointers borrow from program and setup.arguments, which outlive the fork.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : setup.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    Streams streams;
    openInput(setup, inputFile_, streams);
    openOutput(setup, outputFile_, streams);
    streams.errors = openForChild(errorFile_.path(), O_WRONLY | O_TRUNC);
    pid_ = ::fork();
    if (pid_ == 0)
        startChild(setup, argv.data(), streams);
    const int forkError = errno;
    // A writing end left open here would keep readToEnd() from seeing the end of the output.
    for (const int fd : {streams.input, streams.output, streams.errors})
        ::close(fd);
    input_ = streams.feed;
    output_ = streams.reader;
    // The destructor does not run when a constructor throws, so the pipe ends are closed here.
    if (pid_ < 0) {
        closeInput();
        if (output_ >= 0)
            ::close(output_);
        errno = forkError;
        fail("fork failed");
    }
}

ChildProgram::~ChildProgram()
{
    // Closing the pipes first gives a program still reading its input an end of file; waiting
    // first could block forever.
    closeInput();
    if (output_ >= 0)
        ::close(output_);
    if (pid_ > 0)
        ::waitpid(pid_, nullptr, 0);
}

void ChildProgram::closeInput()
{
    if (input_ >= 0)
        ::close(input_);
    input_ = -1;
}

ProgramRun ChildProgram::wait()
{
    int status = 0;
    rusage usage{};
    if (::wait4(pid_, &status, 0, &usage) != pid_)
        fail("wait failed");
    // Keeps the destructor from waiting again for a process already reaped.
    pid_ = -1;
    ProgramRun run;
    if (WIFEXITED(status))
        run.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    run.peakMemoryKiB = usage.ru_maxrss;
    // For example, 1 s and 250000 µs give 1.25.
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    run.processorSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    if (captureOutput_)
        run.output = outputFile_.read();
    run.errors = errorFile_.read();
    return run;
}

ProgramRun runProgram(const ProgramSetup& setup)
{
    return ChildProgram(setup).wait();
}

std::string readToEnd(int fd)
{
    std::string text;
    char chunk[4096];
    // read gives 0 at the end of the data and -1 on an error; both end the loop and return what
    // was gathered.
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(got));
    return text;
}

} // namespace tarskTest
