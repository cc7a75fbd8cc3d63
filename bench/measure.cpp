/*
 * Measures a command by forking, running it in the child and collecting the kernel's resource
 * usage when the child is reaped. runProgram makes one measurement, keepCheapest folds it into a
 * running best, and bestOf repeats the two. A run that fails is reported through the flags in
 * Cost, not by an exception or a message.
 */
#include "bench/measure.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarsk::bench {

namespace {

double seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// In the child: standard input from the script, everything written thrown away.
[[noreturn]] void execute(const std::vector<std::string>& command, const std::string& inputPath)
{
    const int input = ::open(inputPath.c_str(), O_RDONLY);
    const int discard = ::open("/dev/null", O_WRONLY);
    // _exit skips the stdio buffers and exit handlers copied from the parent, which exit would
    // flush or run a second time.
    if (input < 0 || discard < 0)
        ::_exit(126);
    ::dup2(input, STDIN_FILENO);
    ::dup2(discard, STDOUT_FILENO);
    ::dup2(discard, STDERR_FILENO);
    std::vector<char*> arguments;
    for (const std::string& argument : command)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    // execvp needs the null terminator; the pointers borrow from command, which outlives the call.
    arguments.push_back(nullptr);
    ::execvp(arguments[0], arguments.data());
    ::_exit(127);
}

} // namespace

Cost runProgram(const std::vector<std::string>& command, const std::string& inputPath)
{
    Cost cost;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0)
        return cost;
    if (child == 0)
        execute(command, inputPath);
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child)
        return cost;
    cost.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // 126 and 127 are the codes execute exits with. A child killed by a signal counts as started
    // but not succeeded.
    cost.started = !(WIFEXITED(status) && WEXITSTATUS(status) >= 126);
    cost.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    cost.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    cost.peakKiB = usage.ru_maxrss;
    return cost;
}

void keepCheapest(Cost& best, const Cost& next)
{
    // Taken before best may be overwritten: 1.0 s with 900 KiB, then 0.8 s with 700 KiB, gives 0.8
    // s with 900 KiB.
    const long peak = std::max(best.peakKiB, next.peakKiB);
    if (!best.succeeded || (next.succeeded && next.cpuSeconds < best.cpuSeconds))
        best = next;
    best.peakKiB = peak;
}

Cost bestOf(int runs, const std::vector<std::string>& command, const std::string& inputPath)
{
    Cost best = runProgram(command, inputPath);
    // A success is never replaced by a failure, so only a failed first run ends the loop early.
    for (int run = 1; run < runs && best.succeeded; ++run)
        keepCheapest(best, runProgram(command, inputPath));
    return best;
}

bool installed(const std::string& program)
{
    // Like execvp, a name containing a slash bypasses PATH.
    if (program.find('/') != std::string::npos)
        return ::access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::istringstream directories(path != nullptr ? path : "");
    std::string directory;
    while (std::getline(directories, directory, ':'))
        if (!directory.empty() && ::access((directory + "/" + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

} // namespace tarsk::bench
