#include "terminalProgram.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>
#include <vector>

namespace tarskTest {

std::string fileText(const std::string& path)
{
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "r")) {
        for (int c; (c = std::fgetc(file)) != EOF;)
            text += static_cast<char>(c);
        std::fclose(file);
    }
    return text;
}

std::string processFile(pid_t process, const char* name)
{
    return fileText("/proc/" + std::to_string(process) + "/" + name);
}

namespace {

using Clock = std::chrono::steady_clock;
// Each waiting method counts this from its own start, so a test with several waits can take longer
// in total.
constexpr auto deadline = std::chrono::seconds(10);

// Ends this process by the signal, as one that ended the program ended it, so that the
// test sees which signal that was; without a core file.
[[noreturn]] void endBySignal(int signal)
{
    rlimit noCore{};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::signal(signal, SIG_DFL);
    sigset_t only;
    ::sigemptyset(&only);
    ::sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    std::_Exit(128 + signal);
}

// The process started at the terminal forks the program into a process group of its
// own, waits for it and ends with its status, or by the signal that ended it; only the
// program returns. In the
// background the program ignores SIGTTIN and SIGTTOU; in the foreground it takes the
// terminal, as a shell gives it to a job, which a group not yet in the foreground may
// do with SIGTTOU blocked.
void startInGroup(bool foreground)
{
    const pid_t program = ::fork();
    if (program < 0)
        std::_Exit(127);
    if (program == 0) {
        ::setpgid(0, 0);
        if (foreground) {
            sigset_t output;
            ::sigemptyset(&output);
            ::sigaddset(&output, SIGTTOU);
            ::sigprocmask(SIG_BLOCK, &output, nullptr);
            if (::tcsetpgrp(STDOUT_FILENO, ::getpid()) != 0)
                std::_Exit(127);
            ::sigprocmask(SIG_UNBLOCK, &output, nullptr);
        } else {
            ::signal(SIGTTIN, SIG_IGN);
            ::signal(SIGTTOU, SIG_IGN);
        }
        return;
    }
    ::setpgid(program, program);
    int status = 0;
    while (::waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        endBySignal(WTERMSIG(status));
    std::_Exit(WEXITSTATUS(status));
}

// The fixed environment with the setup's entries, each replacing one of the same name.
std::vector<std::string> environmentOf(const TerminalSetup& setup)
{
    std::vector<std::string> entries{"TERM=xterm", "INPUTRC=/dev/null", "HOME=/nonexistent",
                                     "LANG=C.UTF-8"};
    for (const std::string& entry : setup.environment) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        std::erase_if(entries, [&name](const std::string& fixed) { return fixed.starts_with(name); });
        entries.push_back(entry);
    }
    return entries;
}

// Pointers to the strings, ended by a null pointer, as exec takes them.
std::vector<char*> pointersTo(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// In the child: only async-signal-safe calls until exec.
[[noreturn]] void startChild(const TerminalSetup& setup, char* const* arguments,
                             char* const* environment, int input)
{
    if (!setup.workDirectory.empty() && ::chdir(setup.workDirectory.c_str()) != 0)
        std::_Exit(127);
    if (input >= 0 && ::dup2(input, STDIN_FILENO) < 0)
        std::_Exit(127);
    if (!setup.errorPath.empty()) {
        const int errors = ::open(setup.errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errors < 0 || ::dup2(errors, STDERR_FILENO) < 0)
            std::_Exit(127);
    }
    if (setup.ignoreHangUp)
        ::signal(SIGHUP, SIG_IGN);
    // No core file from a program that a signal ends.
    rlimit noCore{};
    if (::setrlimit(RLIMIT_CORE, &noCore) != 0)
        std::_Exit(127);
    if (setup.stackLimitKiB > 0) {
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(setup.stackLimitKiB) * 1024;
        if (::setrlimit(RLIMIT_STACK, &limit) != 0)
            std::_Exit(127);
    }
    if (setup.addressSpaceKiB > 0) {
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(setup.addressSpaceKiB) * 1024;
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            std::_Exit(127);
    }
    if (setup.inBackground || setup.asJob)
        startInGroup(setup.asJob);
    ::execve(arguments[0], arguments, environment);
    std::_Exit(127);
}

} // namespace

const char* tarskProgram()
{
    return TARSK_PROGRAM;
}

TerminalProgram::~TerminalProgram()
{
    stop();
    closeInput();
    if (master_ >= 0)
        ::close(master_);
}

bool TerminalProgram::start(const TerminalSetup& setup)
{
    const std::string program = setup.program.empty() ? tarskProgram() : setup.program;
    int input = -1;
    if (setup.pipeInput) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return false;
        input = ends[0];
        input_ = ends[1];
    } else if (!setup.inputPath.empty()) {
        input = ::open(setup.inputPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (input < 0)
            return false;
    }
    std::vector<std::string> argumentStrings{program};
    argumentStrings.insert(argumentStrings.end(), setup.arguments.begin(), setup.arguments.end());
    std::vector<std::string> environmentStrings = environmentOf(setup);
    const std::vector<char*> arguments = pointersTo(argumentStrings);
    const std::vector<char*> environment = pointersTo(environmentStrings);
    winsize size{};
    size.ws_row = setup.rows;
    size.ws_col = setup.columns;
    int terminal = -1;
    if (::openpty(&master_, &terminal, nullptr, nullptr, &size) != 0) {
        const int openError = errno;
        closeInput();
        if (input >= 0)
            ::close(input);
        errno = openError;
        return false;
    }
    ::tcgetattr(master_, &modesAtStart_);
    child_ = ::fork();
    if (child_ == 0) {
        ::close(master_);
        if (::login_tty(terminal) != 0)
            std::_Exit(127);
        startChild(setup, arguments.data(), environment.data(), input);
    }
    const int forkError = errno;
    ::close(terminal);
    if (input >= 0)
        ::close(input);
    if (child_ < 0) {
        closeInput();
        errno = forkError;
        return false;
    }
    return true;
}

void TerminalProgram::stop()
{
    // Once reaped, the process number may belong to another process, so it must not be signalled.
    if (child_ > 0 && !reaped_) {
        ::kill(child_, SIGKILL);
        int status = 0;
        ::waitpid(child_, &status, 0);
        reaped(status);
    }
}

void TerminalProgram::reaped(int status)
{
    reaped_ = true;
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    endingSignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

int TerminalProgram::endingSignal()
{
    exitStatus();
    return endingSignal_;
}

void TerminalProgram::closeInput()
{
    if (input_ >= 0)
        ::close(input_);
    input_ = -1;
}

bool TerminalProgram::readFor(std::chrono::milliseconds wait)
{
    // A timeout counts as still open and returns true. poll also reports a hang-up without being
    // asked, so the read below then fails and marks the terminal closed. After hangUp() the
    // descriptor is -1, which poll ignores, making this a plain pause.
    pollfd output{master_, POLLIN, 0};
    if (::poll(&output, 1, static_cast<int>(wait.count())) <= 0)
        return true;
    char chunk[4096];
    const ssize_t got = ::read(master_, chunk, sizeof chunk);
    if (got <= 0) {
        closed_ = true;
        return false;
    }
    transcript_.append(chunk, static_cast<std::size_t>(got));
    return true;
}

bool TerminalProgram::readUntilClosed()
{
    const auto stop = Clock::now() + deadline;
    while (Clock::now() < stop)
        if (!readFor(std::chrono::milliseconds(50)))
            return true;
    return false;
}

bool TerminalProgram::waitFor(std::string_view text)
{
    const auto stop = Clock::now() + deadline;
    for (;;) {
        // Searching the whole transcript from seen_ finds text that arrived split over two reads.
        // With "ab ab", two waits for "ab" match at 0 and 3, moving seen_ to 2 and then 5. A
        // failed wait leaves seen_ alone.
        const std::size_t found = transcript_.find(text, seen_);
        if (found != std::string::npos) {
            seen_ = found + text.size();
            return true;
        }
        if (Clock::now() >= stop || !readFor(std::chrono::milliseconds(50)))
            return false;
    }
}

bool TerminalProgram::waitUntilCanonicalModeEnds()
{
    const auto stop = Clock::now() + deadline;
    for (;;) {
        termios modes{};
        if (::tcgetattr(master_, &modes) != 0)
            return false;
        if ((modes.c_lflag & ICANON) == 0)
            return true;
        if (Clock::now() >= stop)
            return false;
        // Output is still collected while the mode is polled; the result is ignored because
        // tcgetattr decides.
        readFor(std::chrono::milliseconds(10));
    }
}

bool TerminalProgram::localModes(unsigned& modes) const
{
    termios terminal{};
    if (::tcgetattr(master_, &terminal) != 0)
        return false;
    modes = terminal.c_lflag;
    return true;
}

bool TerminalProgram::type(std::string_view keys)
{
    while (!keys.empty()) {
        const ssize_t put = ::write(master_, keys.data(), keys.size());
        if (put <= 0)
            return false;
        // A write may take part of the keys: if 3 of 5 go through, the loop sends the other 2.
        keys.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

bool TerminalProgram::typeWhileReading(std::string_view keys)
{
    const auto stop = Clock::now() + deadline;
    const int flags = ::fcntl(master_, F_GETFL);
    ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    bool typed = true;
    while (typed && !keys.empty()) {
        const ssize_t put = ::write(master_, keys.data(), std::min<std::size_t>(keys.size(), 512));
        if (put > 0)
            keys.remove_prefix(static_cast<std::size_t>(put));
        else if (put < 0 && errno != EAGAIN)
            typed = false;
        else
            typed = Clock::now() < stop;
        while (typed && queuedOutput() > 0)
            typed = readFor(std::chrono::milliseconds(0));
        if (put <= 0 && typed)
            readFor(std::chrono::milliseconds(1));
    }
    ::fcntl(master_, F_SETFL, flags);
    return typed;
}

bool TerminalProgram::holdOutput(bool held)
{
    const char* name = ::ptsname(master_);
    const int terminal = name == nullptr ? -1 : ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0)
        return false;
    const bool done = ::tcflow(terminal, held ? TCOOFF : TCOON) == 0;
    ::close(terminal);
    return done;
}

int TerminalProgram::unreadInput() const
{
    const char* name = ::ptsname(master_);
    const int terminal = name == nullptr ? -1 : ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0)
        return -1;
    int unread = -1;
    if (::ioctl(terminal, FIONREAD, &unread) != 0)
        unread = -1;
    ::close(terminal);
    return unread;
}

bool TerminalProgram::readAllTyped() const
{
    const char* name = ::ptsname(master_);
    const int terminal = name == nullptr ? -1 : ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0)
        return false;
    pollfd input{terminal, POLLIN, 0};
    const bool none = ::poll(&input, 1, 0) == 0;
    ::close(terminal);
    return none;
}

void TerminalProgram::hangUp()
{
    if (master_ >= 0)
        ::close(master_);
    // -1 keeps the destructor from closing the descriptor twice.
    master_ = -1;
    closed_ = true;
}

int TerminalProgram::queuedOutput() const
{
    int queued = 0;
    return ::ioctl(master_, FIONREAD, &queued) == 0 ? queued : 0;
}

bool TerminalProgram::modes(termios& terminal) const
{
    return ::tcgetattr(master_, &terminal) == 0;
}

pid_t TerminalProgram::foregroundGroup() const
{
    return ::tcgetpgrp(master_);
}

bool TerminalProgram::localModeSet(unsigned flag) const
{
    termios modes{};
    return ::tcgetattr(master_, &modes) == 0 && (modes.c_lflag & flag) != 0;
}

int TerminalProgram::exitStatus()
{
    const auto stop = Clock::now() + deadline;
    while (!reaped_ && Clock::now() < stop) {
        // Reading on lets a program blocked on a full terminal finish, which is why the wait below
        // uses WNOHANG.
        readFor(std::chrono::milliseconds(20));
        int status = 0;
        if (::waitpid(child_, &status, WNOHANG) == child_)
            reaped(status);
    }
    return exitStatus_;
}

} // namespace tarskTest
