#include "console/lineEditor.h"

#include "console/editorEnvironment.h"
#include "console/editorKeys.h"
#include "console/editorMemory.h"
#include "console/interruption.h"
#include "console/nonBlocking.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <poll.h>
#include <string>
#include <string_view>
#include <termios.h>
#include <unistd.h>
#include <vector>

// Last: readline's names, reached through the library opened at run time.
#include "console/readlineNames.h"

namespace tarsk {

namespace {

// Every character that cannot be part of a name ends the word to complete, so that
// "1+al" completes "al" and "(b" completes "b".
constexpr char wordBreaks[] = " \t\n\v\f\r!\"#$%&'()*+,-./:;<=>?@[\\]^`{|}~";

void noteInterrupt(int)
{
    interruptRequested = 1;
}

// ----- reading keys -----------------------------------------------------------------

// The errno of the read that failed, or 0; readline itself would take it for the end.
int readFailure = 0;

// Keys read from the terminal ahead of readline, which takes them one at a time: a read
// per key cost a long paste a system call and the terminal driver's work for every byte.
// An interrupt throws them away with the rest of what was typed ahead.
struct TypeAhead {
    unsigned char keys[4096];
    std::size_t next = 0;
    std::size_t end = 0;
};
TypeAhead typeAhead;

bool keysRead()
{
    return typeAhead.next != typeAhead.end;
}

// ----- a line longer than any the engine takes ---------------------------------------

// The engine evaluates no line of more than maxLineLength bytes, and readline's memory
// for a line grows many times over with its length (its buffer, four display arrays, the
// undo list, the copy it returns, the history's): a pasted line of 20 MiB held 221 MiB.
// Once the line passes this bound, the keys up to its end are read and thrown away
// instead of given to readline, and the line is refused as too long, whatever its
// length. Far above maxLineLength, so that a line that fits is never refused here.
constexpr int longestEditedLine = 16 * static_cast<int>(maxLineLength);

// The line being read: none while it is within the bound; discarding once it has passed
// it, until its end is read; ended once readline has been given that end (a key that
// accepts the line). The line's first bytes are kept for the diagnostic.
struct OverlongLine {
    enum class Stage { none, discarding, ended };
    Stage stage = Stage::none;
    char start[maxLineLength + 1] = {};
    std::size_t kept = 0;
};
OverlongLine overlong;

void beginDiscarding()
{
    overlong.stage = OverlongLine::Stage::discarding;
    overlong.kept = std::min(static_cast<std::size_t>(rl_end), sizeof overlong.start);
    std::memcpy(overlong.start, rl_line_buffer, overlong.kept);
}

bool isLineEnd(unsigned char key)
{
    return key == '\r' || key == '\n';
}

// Throws away the keys read, up to the line's end, which it returns; EOF when they end
// before it. The keys after it (the next lines of a paste) stay for readline.
int skipToLineEnd()
{
    unsigned char* const from = typeAhead.keys + typeAhead.next;
    unsigned char* const to = typeAhead.keys + typeAhead.end;
    unsigned char* const end = std::find_if(from, to, isLineEnd);
    typeAhead.next = static_cast<std::size_t>(end - typeAhead.keys);
    if (end == to)
        return EOF;
    ++typeAhead.next;
    overlong.stage = OverlongLine::Stage::ended;
    return *end;
}

// ----- waiting ----------------------------------------------------------------------

// Where readline's output goes, written out before every wait for a key.
TextOutput* outputBeforeWait = nullptr;

// Reads the keys typed, waiting for them, into typeAhead; -1 with errno EINTR when a
// signal came first. Before the wait, everything written goes out. Signals stay blocked
// from the test for a pending one until ppoll unblocks them, so none slips in between,
// and again from ppoll's return until the keys are read, so that no handler runs
// between the two: Ctrl-Z's, which stops tarsk with the terminal in modes without
// NOFLSH, where a Ctrl-C typed meanwhile makes the driver throw the keys away, left the
// read waiting for keys that were gone, deaf to that Ctrl-C, until the next line came,
// which was then thrown away as typed ahead of it. SIGTTIN stays unblocked: a read from
// the background stops tarsk on it instead of failing.
ssize_t waitAndRead(int fd)
{
    std::fflush(rl_outstream);
    outputBeforeWait->flush();
    sigset_t blocked;
    sigset_t previous;
    sigfillset(&blocked);
    sigdelset(&blocked, SIGTTIN);
    sigprocmask(SIG_BLOCK, &blocked, &previous);
    ssize_t got = -1;
    int error = EINTR;
    if (interruptRequested == 0 && rl_pending_signal() == 0) {
        pollfd input{fd, POLLIN, 0};
        if (ppoll(&input, 1, nullptr, &previous) >= 0 || errno != EINTR) {
            got = ::read(fd, typeAhead.keys, sizeof typeAhead.keys);
            error = errno;
        }
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return got;
}

// readline's getc: one byte, or EOF at the end of input; a failed read is recorded
// first, so that the session can report it. A signal while it waits is handled (a
// change of the window's size) and the wait goes on. After Ctrl-C, every read is the
// end of an empty line, until readline returns: whatever readline was doing (a line, a
// search, a question whether to list all candidates) ends, and the line is thrown away
// (LineEditor::next). A read tried again instead would keep tarsk in readline's command.
// A line past the bound above gets the key that ends it once the keys up to its end are
// thrown away; should readline read on (that key did not accept the line where readline
// was), every later read is the end of an empty line too.
int readKey(FILE* stream)
{
    const int fd = fileno(stream);
    for (;;) {
        if (interruptRequested != 0 || overlong.stage == OverlongLine::Stage::ended) {
            // The line's undo list goes with its text: readline undoes it when the line
            // ends, to give an edited line of the history its old text back, and its
            // entries would then insert and delete beyond the end of the emptied line.
            rl_free_undo_list();
            rl_point = rl_end = 0;
            return EOF;
        }
        if (overlong.stage == OverlongLine::Stage::none && rl_end >= longestEditedLine)
            beginDiscarding();
        if (keysRead() && overlong.stage == OverlongLine::Stage::discarding) {
            const int end = skipToLineEnd();
            if (end != EOF)
                return end;
            continue;
        }
        if (keysRead())
            return typeAhead.keys[typeAhead.next++];
        const ssize_t got = waitAndRead(fd);
        if (got > 0) {
            typeAhead.next = 0;
            typeAhead.end = static_cast<std::size_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR) {
            rl_check_signals();
            continue;
        }
        // A hung-up terminal reads as empty; Ctrl-D comes as a key in readline's mode.
        if (got == 0 && hungUp(fd))
            errno = EIO;
        else if (got == 0)
            return EOF;
        if (wouldBlock(errno))
            continue;
        readFailure = errno;
        // Where readline reads a command it ends the line at once; elsewhere (in the
        // middle of a completion listing) it expects EOF, as from its own getc.
        return RL_ISSTATE(RL_STATE_READCMD) ? READERR : EOF;
    }
}

// Whether a key can be read at once. readline asks before it shows the line again, and
// inserts the text of a paste in one go, instead of key by key, while keys are there.
int keysWaiting()
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return keysRead() || ::poll(&input, 1, 0) > 0;
}

// ----- the terminal's mode ---------------------------------------------------------

// readline leaves its mode of the terminal after every line. Between the lines of a
// paste, whose keys are read already, the terminal stays in it: changing its settings
// twice was most of what a pasted line cost. readline enters the mode again only where
// it left it.
void leaveEditingMode()
{
    if (keysRead())
        return;
    rl_deprep_terminal();
}

// ----- Ctrl-C at the line editor --------------------------------------------------

// After readline returned from a Ctrl-C: "^C" where the line ends, as readline's own
// handling of the signal shows it, and a new line.
void showInterrupted()
{
    rl_echo_signal_char(SIGINT);
    rl_cleanup_after_signal();
    rl_crlf();
    std::fflush(rl_outstream);
}

// ----- completion -------------------------------------------------------------------

// The session whose names are completed.
const Session* completedSession = nullptr;
std::vector<std::string> candidates;
std::size_t nextCandidate = 0;

// readline's generator protocol: state 0 starts a new word; one malloc'ed name per call.
char* nextName(const char* text, int state)
{
    if (state == 0) {
        nextCandidate = 0;
        // No exception may cross readline's C code: without memory, nothing is offered.
        try {
            candidates = completedSession->namesBeginningWith(text);
        } catch (const std::bad_alloc&) {
            candidates.clear();
        }
    }
    if (nextCandidate == candidates.size())
        return nullptr;
    return strdup(candidates[nextCandidate++].c_str());
}

char** completeName(const char* text, int, int)
{
    rl_attempted_completion_over = 1;
    return rl_completion_matches(text, nextName);
}

// Never offers file names, whatever path readline takes to its default completer.
char* noCompletion(const char*, int)
{
    return nullptr;
}

// ----- history ----------------------------------------------------------------------

// The lines kept for recall, as interactive shells keep. readline's work per line grows
// with its history, so an unbounded history would make a long paste ever slower.
constexpr int rememberedLines = 1000;

void remember(const char* line)
{
    if (*line == '\0')
        return;
    const HIST_ENTRY* last = history_get(history_base + history_length - 1);
    if (last == nullptr || std::strcmp(last->line, line) != 0)
        add_history(line);
}

// After Ctrl-C during an evaluation, the rest of a pasted block is not evaluated: the
// terminal driver drops its queue on SIGINT, and this drops what came after.
void discardTypeAhead()
{
    tcflush(STDIN_FILENO, TCIFLUSH);
    typeAhead = {};
    rl_clear_pending_input();
}

// ----- output -----------------------------------------------------------------------

// readline's output stream: what it writes joins the session's output in its buffer, in
// the order of both, and goes out with it before the program waits for a key. A paste
// then costs the terminal a few large writes instead of two or more for every line.
ssize_t writeToOutput(void* output, const char* text, std::size_t size)
{
    static_cast<TextOutput*>(output)->write(text, size);
    return static_cast<ssize_t>(size);
}

FILE* openOutputStream(TextOutput& output)
{
    FILE* stream = fopencookie(&output, "w", {nullptr, writeToOutput, nullptr, nullptr});
    if (stream == nullptr)
        throw std::bad_alloc();
    return stream;
}

// ----- the terminal's modes ---------------------------------------------------------

// The modes tarsk found the terminal in, given back when it ends.
termios foundModes{};
bool modesFound = false;

void findModes()
{
    modesFound = tcgetattr(STDIN_FILENO, &foundModes) == 0;
}

// Ctrl-C makes the terminal driver throw away the output queued for the terminal,
// unless NOFLSH is set: the results written just before it would never be seen. The
// type-ahead that the driver would throw away with it is dropped by discardTypeAhead.
void keepOutputOnInterrupt()
{
    if (!modesFound)
        return;
    termios modes = foundModes;
    modes.c_lflag |= NOFLSH;
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
}

// Gives the terminal the modes tarsk found it in, at once (TCSANOW): neither the output
// queued for the terminal nor the keys not read yet are thrown away, and nothing waits
// for the output to drain. Async-signal-safe, for the handlers below.
void putBackFoundModes() noexcept
{
    if (modesFound)
        tcsetattr(STDIN_FILENO, TCSANOW, &foundModes);
}

// Lets signal, blocked in its own handler, act by its default action: raised, then
// unblocked, it stops or ends tarsk there. Should tarsk go on (a stop, continued), the
// signal is blocked again, as the handler had it. Async-signal-safe.
void actByDefault(int signal) noexcept
{
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    raise(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    sigprocmask(SIG_BLOCK, &only, nullptr);
}

// Ctrl-Z, while a line is evaluated as while a key is awaited, also while tarsk waits
// for its output to go out. The shell gets the terminal in the modes tarsk found,
// not in the line editor's or with NOFLSH; after SIGCONT tarsk sets its own again, as
// they were when it stopped, and goes on where it was: nothing is thrown away, as the
// driver keeps its queues on Ctrl-Z under NOFLSH. Only async-signal-safe calls; a
// tarsk continued in the background (bg) stops at the tcsetattr on SIGTTOU until it is
// in the foreground again, and so never changes the modes of a terminal that the
// shell holds.
struct sigaction suspension {};

void suspend(int)
{
    const int savedErrno = errno;
    termios ownModes{};
    const bool ownModesKnown = tcgetattr(STDIN_FILENO, &ownModes) == 0;
    putBackFoundModes();
    actByDefault(SIGTSTP);
    // Continued.
    sigaction(SIGTSTP, &suspension, nullptr);
    if (ownModesKnown)
        tcsetattr(STDIN_FILENO, TCSANOW, &ownModes);
    errno = savedErrno;
}

// An ignored SIGTSTP stays ignored. A tarsk that leads its session (started at the
// terminal by no shell, as a terminal window starts its command) heads a process group
// that the kernel never stops on SIGTSTP: it is not caught then, so that Ctrl-Z changes
// nothing, where the handler gave the terminal, for a moment, the modes tarsk found,
// without NOFLSH, and a Ctrl-C or the keys typed in that moment went to the terminal
// driver's own line editing, which echoed them and threw away the output queued.
void catchSuspension(struct sigaction& previous)
{
    if (!modesFound || sigaction(SIGTSTP, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
        return;
    if (getsid(0) == getpid())
        return;
    suspension.sa_handler = suspend;
    sigemptyset(&suspension.sa_mask);
    suspension.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &suspension, nullptr);
}

// A signal that ends tarsk by its default action (LineEditor::endingSignals), here while
// a line is evaluated, the terminal perhaps in the line editor's mode between the lines
// of a paste, while a key is awaited and while tarsk waits for its output to go out
// (held with Ctrl-S). The terminal gets the modes tarsk found it in, and the signal then ends
// tarsk by its default action, so that its parent sees which signal ended it. Only
// async-signal-safe calls.
void endBySignal(int signal)
{
    putBackFoundModes();
    actByDefault(signal);
}

// The signals that are ignored stay ignored.
template <std::size_t count>
void catchEndingSignals(const int (&signals)[count], struct sigaction (&previous)[count])
{
    if (!modesFound)
        return;
    struct sigaction ending {};
    ending.sa_handler = endBySignal;
    sigemptyset(&ending.sa_mask);
    for (std::size_t i = 0; i < count; ++i)
        if (sigaction(signals[i], nullptr, &previous[i]) == 0 && previous[i].sa_handler != SIG_IGN)
            sigaction(signals[i], &ending, nullptr);
}

} // namespace

void restoreTerminalModes() noexcept
{
    putBackFoundModes();
}

int LineEditor::failure() const
{
    return readFailure;
}

LineEditor::LineEditor(TextOutput& output, const Session& session)
    : stream_(openOutputStream(output))
{
    completedSession = &session;
    // Without SA_RESTART: the wait for a key ends on Ctrl-C.
    struct sigaction interrupt {};
    interrupt.sa_handler = noteInterrupt;
    sigemptyset(&interrupt.sa_mask);
    sigaction(SIGINT, &interrupt, &previousInterrupt_);

    // The handlers come between finding the modes and changing them: whatever ends
    // tarsk from then on gives the terminal its modes back.
    findModes();
    catchEndingSignals(endingSignals, previousEndings_);
    catchSuspension(previousSuspension_);
    keepOutputOnInterrupt();
    flushOnEditorFailure(output);
    outputBeforeWait = &output;
    holdEditorReserve();
    boundEditorEnvironment();
    rl_readline_name = "tarsk";
    rl_instream = stdin;
    rl_outstream = stream_;
    rl_change_environment = 0;
    // readline catches no signal but SIGWINCH: its handlers, which would run before
    // tarsk's, threw away the key it held back (the line end after a burst of pasted
    // characters, so that two lines became one) on Ctrl-Z, left SIGTTOU blocked after it,
    // and only noted an ending signal while tarsk waited for its output to go out.
    rl_catch_signals = 0;
    rl_persistent_signal_handlers = 1;
    rl_getc_function = readKey;
    rl_deprep_term_function = leaveEditingMode;
    rl_input_available_hook = keysWaiting;
    rl_attempted_completion_function = completeName;
    rl_completion_entry_function = noCompletion;
    // Candidates are listed as the generator gives them: in the table's order.
    rl_sort_completion_matches = 0;
    rl_basic_word_break_characters = wordBreaks;
    rl_completer_word_break_characters = wordBreaks;
    using_history();
    stifle_history(rememberedLines);
    rl_initialize();
    boundScreenSize();
    adjustKeyBindings();
    // After rl_initialize, so that these hold whatever an inputrc says.
#if RL_READLINE_VERSION >= 0x0801
    rl_variable_bind("enable-bracketed-paste", "off");
#endif
    rl_variable_bind("completion-ignore-case", "on");
}

LineEditor::~LineEditor()
{
    // The end can come while keys of a paste were still unread.
    rl_deprep_terminal();
    releaseEditorReserve();
    restoreTerminalModes();
    // Only what the constructor replaced, which it did once it had found the modes.
    if (modesFound) {
        sigaction(SIGTSTP, &previousSuspension_, nullptr);
        for (std::size_t i = 0; i < std::size(endingSignals); ++i)
            sigaction(endingSignals[i], &previousEndings_[i], nullptr);
    }
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    rl_outstream = stdout;
    std::fclose(stream_);
}

LineInput::Result LineEditor::next(LineBuffer& buffer)
{
    // After Ctrl-C while a line was evaluated, the rest of a paste is not.
    if (interruptRequested != 0)
        discardTypeAhead();
    interruptRequested = 0;
    char* arrivedLine = nullptr;
    for (;;) {
        overlong.stage = OverlongLine::Stage::none;
        arrivedLine = readline("");
        if (interruptRequested == 0)
            break;
        // Before "^C" is shown: keys typed once it shows are kept.
        std::free(arrivedLine);
        discardTypeAhead();
        interruptRequested = 0;
        showInterrupted();
    }
    const bool refused = overlong.stage != OverlongLine::Stage::none;
    // Read on past the line's end, readline returned as at the end of input.
    if (refused && arrivedLine == nullptr && readFailure == 0)
        rl_crlf();
    std::fflush(rl_outstream);
    if (arrivedLine == nullptr && (readFailure != 0 || !refused))
        return readFailure != 0 ? LineInput::Result::error : LineInput::Result::end;
    if (refused) {
        // Not remembered: what readline holds of it is only its start.
        std::free(arrivedLine);
        holdEditorReserve();
        return fitLine(std::string_view(overlong.start, overlong.kept), buffer);
    }
    // What readline took of the reserve is held again before the line is evaluated.
    // Without memory for all of it, the history, which grows to its bound, takes no
    // more: its growth would spend the reserve that the next lines need.
    if (holdEditorReserve())
        remember(arrivedLine);
    const LineInput::Result result = fitLine(arrivedLine, buffer);
    std::free(arrivedLine);
    return result;
}

} // namespace tarsk
