// Running the tarsk program at a pseudo-terminal of 24 by 80, in a fixed environment
// (TERM=xterm, INPUTRC=/dev/null, HOME=/nonexistent, LANG=C.UTF-8), as a person types
// at it. Every wait is for output, for the terminal to leave canonical mode or for the
// program to end, under a deadline of ten seconds.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <vector>

namespace tarskTest {

// The whole text of a file; empty if it cannot be read.
std::string fileText(const std::string& path);
// The text of one of a process's files in /proc; empty once the process has ended.
std::string processFile(pid_t process, const char* name);

struct TerminalSetup {
    std::string program;       // the program to run; empty: this build's tarsk
    std::string workDirectory; // where it runs; empty: where the test runs
    std::string inputPath;     // a file to open as standard input instead of the terminal
    bool pipeInput = false;    // standard input a pipe that the test writes, input()
    // The program in a process group of its own, which is not the terminal's foreground
    // group, with SIGTTIN and SIGTTOU ignored: reading the terminal then fails with EIO.
    // The process started at the terminal waits for it and ends with its status.
    bool inBackground = false;
    // The program in a process group of its own that the process started at the
    // terminal puts in the terminal's foreground and waits for, as a shell runs a job:
    // Ctrl-Z then stops the program (the group that a session's leader heads alone is
    // orphaned, and the kernel stops none of its processes on SIGTSTP).
    bool asJob = false;
    bool ignoreHangUp = false; // SIGHUP ignored, as under nohup
    std::string errorPath;     // a file to open as standard error instead of the terminal
    long stackLimitKiB = 0;    // a stack limit, soft and hard; 0 keeps the test's
    long addressSpaceKiB = 0;  // a limit of the address space, as ulimit -v sets it
    std::vector<std::string> arguments; // the program's arguments after its name
    // Entries NAME=value added to the fixed environment, or replacing one of its entries.
    std::vector<std::string> environment;
    unsigned short rows = 24;    // the window's size that the terminal reports
    unsigned short columns = 80;
};

// This build's tarsk.
const char* tarskProgram();

class TerminalProgram {
public:
    TerminalProgram() = default;
    ~TerminalProgram();
    TerminalProgram(const TerminalProgram&) = delete;
    TerminalProgram& operator=(const TerminalProgram&) = delete;

    // Starts the program; false, with errno set, where no pseudo-terminal can be opened.
    bool start(const TerminalSetup& setup);
    // The process started at the terminal.
    pid_t pid() const { return child_; }
    // Kills the program unless it has been reaped, and reaps it.
    void stop();

    // The writing end of standard input with pipeInput, else -1.
    int input() const { return input_; }
    void closeInput();

    // Reads what the program wrote, for at most the given time; false once it closed the
    // terminal (reading the master then fails with EIO).
    bool readFor(std::chrono::milliseconds wait);
    // Reads until the program closes the terminal; false at the deadline.
    bool readUntilClosed();
    // Waits until text appears after the place where the last wait ended; false at the
    // deadline or once the program closed the terminal, which closed() then tells.
    bool waitFor(std::string_view text);
    bool closed() const { return closed_; }
    // Waits until the terminal leaves canonical mode, as a line editor waiting for a key
    // does; false at the deadline or when the terminal's modes cannot be read.
    bool waitUntilCanonicalModeEnds();
    // The terminal's local modes (termios c_lflag), also after the program ended; false
    // when they cannot be read.
    bool localModes(unsigned& modes) const;
    // Writes the keys to the terminal; false when a write fails.
    bool type(std::string_view keys);
    // Writes the keys a piece at a time as the program takes them, reading its output
    // meanwhile, so that neither waits for the other however long the keys; false when a
    // write fails, once the program closed the terminal, or at the deadline.
    bool typeWhileReading(std::string_view keys);
    // Stops or restarts the terminal's output as Ctrl-S and Ctrl-Q do, but at once,
    // whatever input waits to be read before them; false when it cannot.
    bool holdOutput(bool held);
    // How many typed bytes the program has not read yet; -1 when it cannot be told.
    // Keys written just before may not be counted yet: the driver takes them from the
    // pseudo-terminal's buffer in a moment.
    int unreadInput() const;
    // Whether the program has read every key typed, those still in the pseudo-terminal's
    // buffer too: a poll of the terminal, where nothing can be read yet, first lets the
    // driver take what that buffer holds. In canonical mode a line not yet ended is not
    // seen. False also when it cannot be told.
    bool readAllTyped() const;
    // Closes the terminal's master side, as a terminal window that is closed does.
    void hangUp();
    // How many bytes the program wrote to the terminal that have not been read yet.
    int queuedOutput() const;
    // All the terminal's modes; false when they cannot be read.
    bool modes(termios& terminal) const;
    // The terminal's modes before the program started.
    const termios& modesAtStart() const { return modesAtStart_; }
    // The terminal's foreground process group, the program's with asJob once it runs;
    // -1 when it cannot be read.
    pid_t foregroundGroup() const;
    // Whether the terminal's local modes now hold flag (such as NOFLSH); false also
    // when they cannot be read.
    bool localModeSet(unsigned flag) const;
    // The exit status once the program has ended, 128 and the signal when one ended it,
    // or -1 at the deadline.
    int exitStatus();
    // Once the program has ended, the signal that ended it, else 0 (also at the
    // deadline). The process started at the terminal ends as the program did.
    int endingSignal();

    const std::string& transcript() const { return transcript_; }

private:
    void reaped(int status);

    pid_t child_ = -1;
    int master_ = -1;
    int input_ = -1;
    bool reaped_ = false;
    int exitStatus_ = -1;
    int endingSignal_ = 0;
    bool closed_ = false;
    std::string transcript_;
    std::size_t seen_ = 0;
    termios modesAtStart_{};
};

} // namespace tarskTest
