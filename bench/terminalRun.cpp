#include "bench/terminalRun.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <pty.h>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace tarsk::bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto runLimit = std::chrono::seconds(5);

double seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

[[noreturn]] void execute(const std::vector<std::string>& command)
{
    const char* path = std::getenv("PATH");
    std::string search = std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin");
    std::string term = "TERM=xterm";
    std::string inputrc = "INPUTRC=/dev/null";
    std::string home = "HOME=/nonexistent";
    std::string lang = "LANG=C.UTF-8";
    char* environment[] = {search.data(), term.data(), inputrc.data(), home.data(),
                           lang.data(), nullptr};
    std::vector<char*> arguments;
    for (const std::string& argument : command)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    ::execvpe(arguments[0], arguments.data(), environment);
    ::_exit(127);
}

// Reads the terminal until the output holds expected (or, with expected empty, until
// the program has closed it), or the deadline passes. False on the deadline.
bool readUntil(int master, std::string& output, std::string_view expected,
               Clock::time_point deadline)
{
    while (expected.empty() || output.find(expected) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count()) + 1) <= 0)
            continue;
        char chunk[4096];
        const ssize_t got = ::read(master, chunk, sizeof chunk);
        if (got <= 0)
            return expected.empty();
        output.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
}

// Waits until the program reads keys one by one again, as a line editor does while it
// waits for a line: a Ctrl-D typed while the terminal is in its line mode, between two
// lines, would reach it as a stray byte or not at all. False on the deadline.
bool awaitLineEditor(int master, std::string& output, Clock::time_point deadline)
{
    termios modes{};
    while (::tcgetattr(master, &modes) == 0 && (modes.c_lflag & ICANON) != 0) {
        if (Clock::now() >= deadline)
            return false;
        pollfd ready{master, POLLIN, 0};
        const timespec step{0, 100'000};
        if (::ppoll(&ready, 1, &step, nullptr) > 0) {
            char chunk[4096];
            const ssize_t got = ::read(master, chunk, sizeof chunk);
            if (got <= 0)
                return false;
            output.append(chunk, static_cast<std::size_t>(got));
        }
    }
    return true;
}

bool type(int master, const std::string& keys)
{
    return ::write(master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
}

} // namespace

Cost runAtTerminal(const std::vector<std::string>& command, const std::string& line,
                   const std::string& result)
{
    Cost cost;
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    int master = -1;
    const auto start = Clock::now();
    const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
    if (child < 0)
        return cost;
    if (child == 0)
        execute(command);
    const auto deadline = start + runLimit;
    std::string output;
    const bool answered = type(master, line + "\r") &&
                          readUntil(master, output, result + "\r\n", deadline) &&
                          awaitLineEditor(master, output, deadline) && type(master, "\x04") && readUntil(master, output, {}, deadline);
    if (!answered)
        ::kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    const bool reaped = ::wait4(child, &status, 0, &usage) == child;
    cost.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(master);
    cost.started = reaped && !(WIFEXITED(status) && WEXITSTATUS(status) >= 126);
    cost.succeeded = answered && reaped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    cost.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    cost.peakKiB = usage.ru_maxrss;
    return cost;
}

} // namespace tarsk::bench
