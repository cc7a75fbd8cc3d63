// Running a program on a script and measuring what it cost.
#pragma once

#include <string>
#include <vector>

namespace tarsk::bench {

// What one run of a program cost, read from the system's accounting of the child.
struct Cost {
    bool started = false;   // false when the program could not be run at all
    bool succeeded = false; // exited with status 0
    double cpuSeconds = 0;  // user and system time
    double wallSeconds = 0;
    long peakKiB = 0; // peak resident memory
};

// Runs command (program and arguments, looked up on PATH) with standard input from
// inputPath and standard output and standard error discarded, and waits for it.
Cost runProgram(const std::vector<std::string>& command, const std::string& inputPath);

// Keeps in best the cheaper by CPU time of best and next, a successful run before a
// failed one, and the higher peak memory of the two.
void keepCheapest(Cost& best, const Cost& next);

// The cheapest of runs runs by CPU time, with the highest peak memory of them.
Cost bestOf(int runs, const std::vector<std::string>& command, const std::string& inputPath);

// Whether program names an executable file, as a path or found on PATH.
bool installed(const std::string& program);

} // namespace tarsk::bench
