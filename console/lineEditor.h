// Reading lines at a terminal through GNU readline.
//
// Built only when the line editor is chosen at configure time, and used only when
// standard input and standard output are both terminals. Each line is read with
// readline(), whose keys come through the editor's own reader: it waits for them and
// for signals itself, and after Ctrl-C gives readline the end of an empty line, so that
// Ctrl-C throws away the typed text without a long jump across C++ frames (readline's
// callback interface jumps to a dead frame on some keys, doc/robustness.md). The
// terminal is in readline's mode only while a line is awaited; a Ctrl-C while a line is
// evaluated interrupts the evaluation (console/interruption.h). readline keeps global
// state, so there is at most one LineEditor.
#pragma once

#include "language/lineInput.h"
#include "language/session.h"
#include "language/textOutput.h"

#include <cstdio>
#include <iterator>
#include <signal.h>

namespace tarsk {

class LineEditor {
public:
    // Sets readline up: no prompt, names completed from session's variables, history in
    // memory only, bracketed paste off, Ctrl-C caught, the output queued for the
    // terminal kept when Ctrl-C comes (NOFLSH), Ctrl-Z caught, so that the terminal
    // has its former modes while tarsk is stopped and tarsk's again after SIGCONT, and
    // endingSignals caught, so that the terminal has its former modes when one of them
    // ends tarsk; readline itself catches no signal but SIGWINCH. The init file and the
    // window's size taken from the environment are bounded (console/editorEnvironment.h),
    // the sequences of bracketed paste do nothing (console/editorKeys.h). readline
    // writes into output, which is flushed before every wait for a key. Throws
    // std::bad_alloc when the stream for readline cannot be made or the init file read.
    LineEditor(TextOutput& output, const Session& session);

    // Gives SIGINT, SIGTSTP and endingSignals back their former dispositions and the
    // terminal its former modes; what readline wrote is in output.
    ~LineEditor();

    // The signals whose default action ends tarsk and that come while it runs at a
    // terminal, other than SIGINT: from a person or a shell (SIGHUP when the terminal or
    // the shell goes away, SIGTERM, SIGQUIT from Ctrl-\, SIGUSR1 and SIGUSR2 from kill),
    // from a timer or limit set outside tarsk (SIGALRM, SIGXCPU under a limit of CPU
    // time), and SIGABRT from abort. Each ends tarsk as before, by its default action,
    // after the terminal got its former modes back; one ignored at the start stays
    // ignored. Not the faults of tarsk's own instructions (SIGSEGV, SIGBUS, SIGFPE,
    // SIGILL): a stack overflow leaves no stack for a handler, and the sanitizers
    // report those themselves. Not SIGPIPE and SIGXFSZ, which writes to a terminal do
    // not raise, nor the signals of facilities that tarsk does not use.
    static constexpr int endingSignals[] = {SIGHUP,  SIGTERM, SIGQUIT, SIGUSR1,
                                            SIGUSR2, SIGALRM, SIGXCPU, SIGABRT};

    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    // The next line into buffer under the same length rule as LineInput; end at the end
    // of input or on Ctrl-D at an empty line. Ctrl-C discards the typed text and waits
    // for a new line. error when reading the terminal failed.
    LineInput::Result next(LineBuffer& buffer);

    // The errno of the failed read after error, or 0.
    int failure() const;

private:
    FILE* stream_;
    struct sigaction previousInterrupt_ {};
    struct sigaction previousSuspension_ {};
    struct sigaction previousEndings_[std::size(endingSignals)] {};
};

// Gives the terminal the modes the line editor found it in; for the paths that end
// the program without the editor's destructor.
void restoreTerminalModes() noexcept;

} // namespace tarsk
