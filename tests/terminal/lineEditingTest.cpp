// The program at a pseudo-terminal, as a person types at it: echo, completion, history,
// Ctrl-C, a pasted block, Ctrl-D. Every wait is for output or for the terminal to leave
// canonical mode, under a deadline; where no pseudo-terminal can be opened the tests skip.
// A build without a line editor reads the terminal as it reads a pipe: the tests of
// typing, pasting, long lines and Ctrl-D hold for it too, those of editing keys skip.
#include "terminalProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <string_view>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr bool hasLineEditor = TARSK_HAS_LINE_EDITOR;
constexpr bool sanitized = TARSK_SANITIZED;

constexpr std::string_view banner =
    "Tarsk toy language: enter simple formula (e.g. x=3/0 ), \r\n"
    "print statement !, or just expression e.g. 3*(5+x)\r\n"
    "\r\n";

// The banner and then text. (Built by appending: g++ 12 with link-time optimisation
// warns falsely of an overflow in the operator+ of a string and a literal.)
std::string afterBanner(std::string_view text)
{
    std::string whole(banner);
    whole.append(text);
    return whole;
}

class TerminalSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        char directory[] = "/tmp/tarsk-terminal-XXXXXX";
        ASSERT_NE(mkdtemp(directory), nullptr);
        workDirectory_ = directory;
        // A file the completer must never offer.
        const std::string file = workDirectory_ + "/beta.txt";
        const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
        tarskTest::TerminalSetup setup;
        setup.workDirectory = workDirectory_;
        setup.inBackground = inBackground_;
        setup.asJob = asJob_;
        if (ignoreHangUp_) {
            setup.ignoreHangUp = true;
            setup.errorPath = workDirectory_ + "/errors";
        }
        setup.stackLimitKiB = stackLimitKiB_;
        setup.addressSpaceKiB = addressSpaceKiB_;
        setup.environment = environment_;
        setup.program = programPath_;
        setup.arguments = arguments_;
        setup.rows = rows_;
        setup.columns = columns_;
        if (pipedInput_ != nullptr) {
            setup.inputPath = workDirectory_ + "/input";
            const int input = ::open(setup.inputPath.c_str(), O_CREAT | O_WRONLY, 0644);
            ASSERT_GE(input, 0);
            const std::size_t length = std::strlen(pipedInput_);
            ASSERT_EQ(::write(input, pipedInput_, length), static_cast<ssize_t>(length));
            ::close(input);
        }
        if (!program_.start(setup))
            GTEST_SKIP() << "no pseudo-terminal: " << std::strerror(errno);
    }

    void TearDown() override
    {
        program_.stop();
        if (!workDirectory_.empty()) {
            std::remove((workDirectory_ + "/beta.txt").c_str());
            std::remove((workDirectory_ + "/input").c_str());
            std::remove((workDirectory_ + "/errors").c_str());
            ::rmdir(workDirectory_.c_str());
        }
        EXPECT_EQ(transcript().find("\x1b[?2004"), std::string::npos)
            << "bracketed paste was switched on";
    }

    // Waits until text appears after the place where the last wait ended.
    void waitFor(std::string_view text)
    {
        if (program_.waitFor(text))
            return;
        const std::string wanted = ::testing::PrintToString(std::string(text));
        if (program_.closed())
            FAIL() << "the program closed the terminal before writing " << wanted;
        FAIL() << "no " << wanted << " in " << ::testing::PrintToString(transcript());
    }

    // The line editor waits for a key with canonical mode off. Without it the terminal
    // driver echoes and holds typed lines until the program reads them.
    void waitUntilReading()
    {
        if (!hasLineEditor)
            return;
        ASSERT_TRUE(program_.waitUntilCanonicalModeEnds())
            << "the terminal stayed in canonical mode";
    }

    void type(std::string_view keys) { ASSERT_TRUE(program_.type(keys)); }

    // One line typed when the editor is ready, and the output it must give.
    void enter(std::string_view keys, std::string_view output)
    {
        waitUntilReading();
        type(keys);
        waitFor(output);
    }

    // Stores the variables v00000, v00001, ... up to rows of them, each 0, pasted 400
    // lines at a time.
    void storeZeroRows(int rows)
    {
        char name[16];
        for (int first = 0; first < rows; first += 400) {
            std::string block;
            for (int i = first; i < first + 400; ++i) {
                std::snprintf(name, sizeof name, "v%05d", i);
                block += std::string(name) + "=0\r";
            }
            waitUntilReading();
            type(block);
            waitFor(std::string(">> ") + name + "= 0\r\n\r\n");
        }
    }

    // Waits, under a deadline, until the process sleeps with what the terminal's reader
    // holds full (4095 bytes queued), as a program does that stalls on its output.
    void waitUntilStalled(pid_t process)
    {
        for (int wait = 0;
             wait < 10000 && !(program_.queuedOutput() >= 4095 && inState(process, 'S')); ++wait)
            ::usleep(1000);
        ASSERT_GE(program_.queuedOutput(), 4095) << "the listing never stalled";
    }

    // The exit status once the program has ended, or -1 at the deadline.
    int exitStatus() { return program_.exitStatus(); }

    const std::string& transcript() const { return program_.transcript(); }

    // What the program wrote on standard error, with ignoreHangUp_.
    std::string errors() const { return tarskTest::fileText(workDirectory_ + "/errors"); }

    tarskTest::TerminalProgram& program() { return program_; }

    // Whether the process is in the state, as /proc shows it: S sleeps in a system
    // call, T is stopped.
    static bool inState(pid_t process, char wanted)
    {
        const std::string stat = tarskTest::processFile(process, "stat");
        const std::size_t state = stat.rfind(") ");
        return state != std::string::npos && state + 2 < stat.size() && stat[state + 2] == wanted;
    }

    // The most memory the process held resident, in KiB, from /proc; 0 if unknown.
    static long residentPeakKiB(pid_t process)
    {
        const std::string status = tarskTest::processFile(process, "status");
        const std::size_t at = status.find("VmHWM:");
        return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 6);
    }

    bool localModes(unsigned& modes) const { return program_.localModes(modes); }

    // Set before SetUp: standard input is a file with this text instead of the terminal.
    const char* pipedInput_ = nullptr;
    // Set before SetUp: the program runs in a background process group.
    bool inBackground_ = false;
    // Set before SetUp: the program runs as a shell's job in the foreground.
    bool asJob_ = false;
    // Set before SetUp: SIGHUP ignored, standard error in a file (errors()).
    bool ignoreHangUp_ = false;
    // Set before SetUp: a stack limit, soft and hard.
    long stackLimitKiB_ = 0;
    // Set before SetUp: a limit of the address space.
    long addressSpaceKiB_ = 0;
    // Set before SetUp: entries added to the environment, and the window's size.
    std::vector<std::string> environment_;
    // Set before SetUp: another program to start at the terminal (a shell), its arguments.
    std::string programPath_;
    std::vector<std::string> arguments_;
    unsigned short rows_ = 24;
    unsigned short columns_ = 80;

private:
    std::string workDirectory_;
    tarskTest::TerminalProgram program_;
};

// Editing keys, completion, history and Ctrl-C come with the line editor only.
class LineEditorSession : public TerminalSession {
protected:
    void SetUp() override
    {
        if (!hasLineEditor)
            GTEST_SKIP() << "built without a line editor";
        TerminalSession::SetUp();
    }

    // Once a key has rung the bell, Ctrl-C ends the line, the next line is evaluated and
    // Ctrl-D ends the session.
    void goesOnAfterTheBell()
    {
        waitFor("\a");
        type("\x03");
        waitFor("^C\r\n");
        enter("2+3\r", ">> = 5\r\n\r\n");
        waitUntilReading();
        type("\x04");
        EXPECT_EQ(exitStatus(), 0);
    }
};

TEST_F(TerminalSession, EchoesTypingWithoutPromptAndEvaluatesEachLine)
{
    waitFor(banner);
    EXPECT_EQ(transcript().find(banner), 0u) << "nothing may come before the banner";
    waitUntilReading();
    type("1+2");
    waitFor("1+2");
    type("\r");
    waitFor("\r\n>> = 3\r\n\r\n");
    enter("x=1/4\r", ">> x= 0.25\r\n\r\n");
    enter("x*2\r", ">> = 0.5\r\n\r\n");
}

TEST_F(LineEditorSession, CompletesVariableNamesIgnoringCaseButNeverFileNames)
{
    enter("alpha=2\r", ">> alpha= 2\r\n\r\n");
    // After an operator, in another letter case.
    enter("1+AL\t\r", ">> = 3\r\n\r\n");
    // After a parenthesis.
    enter("(alp\t)*3\r", ">> = 6\r\n\r\n");
    // Two candidates in different case: Tab completes their common part, "alp".
    enter("Alps=10\r", ">> Alps= 10\r\n\r\n");
    enter("AL\tha+1\r", ">> = 3\r\n\r\n");
    // beta.txt lies in the working directory; "be" stays as typed.
    enter("1+be\t\r", "  be.. be not defined (set to 0.0)\r\n>> = 1\r\n\r\n");
}

TEST_F(LineEditorSession, ListsCandidatesInTableOrderOnceATabCompletesNothingMore)
{
    enter("Beta=1\r", ">> Beta= 1\r\n\r\n");
    enter("alpha=2\r", ">> alpha= 2\r\n\r\n");
    enter("alphabet=3\r", ">> alphabet= 3\r\n\r\n");
    // Every name fits the empty word after "+" and they share no first letter: the first
    // Tab completes nothing, the second lists them in the order of "!", not of ASCII,
    // each in a column as wide as the longest name and two blanks.
    enter("1+\t\t", "\r\nalpha     alphabet  Beta      \r\n");
    enter("0\r", ">> = 1\r\n\r\n");
    // "al" completes to "alpha", common to two names; the second Tab finds nothing more to
    // complete, and only the third lists the two. A list at the second Tab would be
    // repeated by the third.
    enter("al\t\t\t\r", ">> = 2\r\n\r\n");
    const std::string pair = "\r\nalpha     alphabet  \r\n";
    const std::size_t first = transcript().find(pair);
    ASSERT_NE(first, std::string::npos) << ::testing::PrintToString(transcript());
    EXPECT_EQ(transcript().find(pair, first + 1), std::string::npos)
        << ::testing::PrintToString(transcript());
}

TEST_F(LineEditorSession, RecallsHistoryWithConsecutiveDuplicatesStoredOnce)
{
    enter("5\r", ">> = 5\r\n\r\n");
    enter("7\r", ">> = 7\r\n\r\n");
    enter("7\r", ">> = 7\r\n\r\n");
    enter("8\r", ">> = 8\r\n\r\n");
    // Up three times: 8, 7, then 5, because the two 7 lines are one entry.
    enter("\x1b[A\x1b[A\x1b[A\r", ">> = 5\r\n\r\n");
    // A recalled line can be edited: Up gives 5, Left moves before it.
    enter("\x1b[A\x1b[D7\r", ">> = 75\r\n\r\n");
}

TEST_F(LineEditorSession, CtrlCDiscardsTheTypedLineAndKeepsTheVariables)
{
    enter("keep=6\r", ">> keep= 6\r\n\r\n");
    waitUntilReading();
    type("9*9");
    waitFor("9*9");
    type("\x03");
    waitFor("\r\n");
    // The next line evaluates alone, and keep survived.
    enter("keep+1\r", ">> = 7\r\n\r\n");
    enter("!keep\r", "keep\t6 (keep=6)\r\n\r\n");
}

// Ctrl-C on a recalled line of the history with keys typed into it throws the edit away
// and leaves that line of the history as it was; readline, giving it back its old text
// as the line ended, undid the edit on the emptied line and stored an empty one.
TEST_F(LineEditorSession, CtrlCOnAnEditedRecalledLineKeepsTheHistoryLine)
{
    enter("1+1\r", ">> = 2\r\n\r\n");
    waitUntilReading();
    type("\x10");
    waitFor("1+1");
    type("23");
    waitFor("23");
    type("\x03");
    waitFor("^C\r\n");
    enter("\x10\r", ">> = 2\r\n\r\n");
    enter("\x10\x10\r", ">> = 2\r\n\r\n");
}

TEST_F(TerminalSession, PastedBlockEvaluatesLineByLine)
{
    enter("x=4\ry=x+1\r", ">> x= 4\r\n\r\n");
    waitFor(">> y= 5\r\n\r\n");
    enter("y\r", ">> = 5\r\n\r\n");
}

TEST_F(TerminalSession, LongLineGetsTheDiagnosticAndTheSessionGoesOn)
{
    // 1047 characters are evaluated; 1048 are not.
    std::string longest = "1";
    while (longest.size() < 1047)
        longest += "+1";
    ASSERT_EQ(longest.size(), 1047u);
    enter(longest + "\r", ">> = 524\r\n\r\n");
    enter(longest + "1\r", "1+1.. line too long (more than 1047 characters)\r\n\r\n");
    enter("2*2\r", ">> = 4\r\n\r\n");
}

// Two pasted lines of 2 MB, a thousand times the longest line evaluated, after another
// and before a last one, with the key that ends a line where readline accepts it, and
// with Return bound to insert itself, so that readline reads on after the first huge
// line's end and is ended as at the end of input. Each huge line gets the diagnostic
// of any line too long, the lines around them are evaluated, the memory the program
// holds grows by much less than a line (readline held ten times a line: its buffer, its
// display, the copy it returned, the history's), and Up goes past them to the line
// before, as they are not remembered.
struct HugeLineCase {
    const char* name;
    const char* initFile; // the line editor's init file, or null for none
    const char* lineEnd;  // the key that accepts a line
};

class HugePastedLines : public LineEditorSession,
                        public ::testing::WithParamInterface<HugeLineCase> {
protected:
    void SetUp() override
    {
        if (GetParam().initFile != nullptr) {
            initFile_ = "/tmp/tarsk-inputrc-" + std::to_string(::getpid());
            if (FILE* file = std::fopen(initFile_.c_str(), "w")) {
                std::fputs(GetParam().initFile, file);
                std::fclose(file);
            }
            environment_.push_back("INPUTRC=" + initFile_);
        }
        LineEditorSession::SetUp();
    }
    void TearDown() override
    {
        LineEditorSession::TearDown();
        if (!initFile_.empty())
            std::remove(initFile_.c_str());
    }
    std::string initFile_;
};

TEST_P(HugePastedLines, CostLittleMemoryAndAreNotRemembered)
{
    const std::string end = GetParam().lineEnd;
    enter("1+1" + end, ">> = 2\r\n\r\n");
    const long peakBefore = residentPeakKiB(program().pid());
    ASSERT_GT(peakBefore, 0);
    constexpr std::size_t length = 2 * 1024 * 1024;
    std::string paste = "9*";
    paste.append(length, '1');
    paste += "\r8*";
    paste.append(length, '1');
    paste += end + "2+2" + end;
    waitUntilReading();
    // A piece at a time, so that no deadline of the terminal support counts a whole
    // paste that the sanitizers make slower.
    constexpr std::size_t piece = 1 << 20;
    for (std::size_t at = 0; at < paste.size(); at += piece)
        ASSERT_TRUE(program().typeWhileReading(std::string_view(paste).substr(at, piece)));
    waitFor("\r\n9*1.. line too long (more than 1047 characters)\r\n\r\n");
    waitFor("\r\n8*1.. line too long (more than 1047 characters)\r\n\r\n");
    waitFor("2+2\r\n>> = 4\r\n\r\n");
    // Under AddressSanitizer memory freed waits in quarantine and counts as held: less
    // than the two lines together there, under a quarter of one line elsewhere.
    const long growthKiB = residentPeakKiB(program().pid()) - peakBefore;
    EXPECT_LT(growthKiB, static_cast<long>(sanitized ? 2 * length / 1024 : length / 1024 / 4))
        << "KiB more held after the lines";
    enter("\x1b[A\x1b[A" + end, "1+1\r\n>> = 2\r\n\r\n");
    waitUntilReading();
    type("\x04");
    EXPECT_EQ(exitStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    LineEnds, HugePastedLines,
    ::testing::Values(HugeLineCase{"Return", nullptr, "\r"},
                      HugeLineCase{"ReturnInsertingItself", "\"\\r\": self-insert\n", "\n"}),
    [](const ::testing::TestParamInfo<HugeLineCase>& info) { return info.param.name; });

// Ctrl-C while the keys of a huge line are thrown away ends it as it ends any line; the
// next line is read as usual.
TEST_F(LineEditorSession, CtrlCInAHugeLineThrowsItAway)
{
    waitFor(banner);
    waitUntilReading();
    const pid_t tarsk = program().pid();
    ASSERT_TRUE(program().typeWhileReading(std::string(100'000, '1')));
    bool waiting = false;
    for (int wait = 0; wait < 10000 && !waiting; ++wait) {
        ::usleep(1000);
        waiting = program().unreadInput() == 0 && inState(tarsk, 'S');
    }
    ASSERT_TRUE(waiting) << "the program never read the whole line";
    type("\x03");
    waitFor("^C\r\n");
    enter("2+2\r", "2+2\r\n>> = 4\r\n\r\n");
    EXPECT_EQ(transcript().find("too long"), std::string::npos);
}

TEST_F(TerminalSession, CtrlDOnAnEmptyLineEndsWithStatusZero)
{
    enter("z=1\r", ">> z= 1\r\n\r\n");
    // On a line with text Ctrl-D does not end the session.
    waitUntilReading();
    type("z+1");
    waitFor("z+1");
    type("\x04\r");
    waitFor(">> = 2\r\n\r\n");
    waitUntilReading();
    // On an empty line it does, and what is typed after it is left unread, whether the
    // line editor reads the keys or the terminal driver the lines.
    type("\x04x=2\r");
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_EQ(transcript().find(">> x="), std::string::npos);
}

// The lines of a paste are evaluated with the terminal left in the line editor's mode
// between them; a Ctrl-D among them ends the session, and the terminal is given back
// its own mode, with lines and echo, although keys of the paste were left unread.
TEST_F(LineEditorSession, ASessionEndedInAPasteGivesTheTerminalBackItsMode)
{
    enter("x=1\ry=x+1\r\x04z=3\r", ">> y= 2\r\n\r\n");
    EXPECT_EQ(exitStatus(), 0);
    unsigned modes = 0;
    ASSERT_TRUE(localModes(modes));
    EXPECT_NE(modes & ICANON, 0u);
    EXPECT_NE(modes & ECHO, 0u);
    EXPECT_EQ(transcript().find("z="), std::string::npos);
}

// With the output at a terminal, an excerpt's control bytes show in caret notation, so
// piped input cannot send the terminal an escape sequence.
class PipedIntoTerminal : public TerminalSession {
protected:
    PipedIntoTerminal() { pipedInput_ = "\x1b[2J\n1+\x7f\n"; }
};

TEST_F(PipedIntoTerminal, ControlBytesInAnExcerptShowInCaretNotation)
{
    waitFor(banner);
    waitFor("^[[2.. identifier, number or '(' expected\r\n\r\n");
    waitFor("  ^?.. identifier, number or '(' expected\r\n\r\n");
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_EQ(transcript().find('\x1b'), std::string::npos);
    EXPECT_EQ(transcript().find('\x7f'), std::string::npos);
}

// With the output at a terminal, an excerpt ends after a whole UTF-8 character; piped
// output keeps the bytes exactly (tests/diagnosticsTest.cpp).
class PipedTextIntoTerminal : public TerminalSession {
protected:
    PipedTextIntoTerminal() { pipedInput_ = "gr\xc3\xb6\xc3\x9f" "e=5\n"; }
};

TEST_F(PipedTextIntoTerminal, AnExcerptEndsAfterAWholeCharacter)
{
    waitFor("gr\xc3\xb6.. gr not defined (set to 0.0)\r\n");
    waitFor("  \xc3\xb6\xc3\x9f.. end of input expected\r\n\r\n");
    EXPECT_EQ(exitStatus(), 0);
}

// A read of the terminal that fails is reported as from a pipe, not taken for the end.
class BackgroundSession : public TerminalSession {
protected:
    BackgroundSession() { inBackground_ = true; }
};

TEST_F(BackgroundSession, FailingReadIsReportedWithStatusOne)
{
    waitFor(banner);
    // The line editor waits until a key can be read; the read itself then fails.
    type("1\r");
    waitFor("tarsk: read error: Input/output error\r\n");
    EXPECT_EQ(exitStatus(), 1);
}

// x=2 sets off 20,000 formulas; the terminal is not read meanwhile, so the program
// stalls on its output long before the end. Ctrl-C stops the propagation; the rest of
// the pasted block (probe=1) is thrown away; the variables stay consistent.
TEST_F(LineEditorSession, CtrlCStopsALongComputation)
{
    constexpr int readers = 20000;
    enter("x=1\r", ">> x= 1\r\n\r\n");
    char name[16];
    for (int first = 0; first < readers; first += 100) {
        std::string block;
        for (int i = first; i < first + 100; ++i) {
            std::snprintf(name, sizeof name, "f%05d", i);
            block += std::string(name) + "=x\r";
        }
        type(block);
        waitFor(std::string(">> ") + name + "= 1\r\n\r\n");
    }
    waitUntilReading();
    type("x=2\rprobe=1\r");
    waitFor(">> x= 2\r\n");
    type("\x03");
    waitFor("interrupted\r\n\r\n");
    const std::string computed = transcript().substr(transcript().rfind(">> x= 2\r\n"));
    int evaluated = 0;
    for (std::size_t at = computed.find("= 2\r\n"); at != std::string::npos;
         at = computed.find("= 2\r\n", at + 1))
        ++evaluated;
    EXPECT_LT(evaluated, readers / 2);
    EXPECT_EQ(computed.find("probe"), std::string::npos);

    enter("!f00000\r", "f00000\t2 (f00000=x)\r\n\r\n");
    enter("!f19999\r", "f19999\t1 (f19999=x)\r\n\r\n");
    enter("probe\r", "pro.. probe not defined (set to 0.0)\r\n");
    enter("x+1\r", ">> = 3\r\n\r\n");
}

} // namespace

// ----- what a session at a terminal shows between the lines -------------------------

namespace {

TEST_F(TerminalSession, TypedLinesFollowTheBannerAndTheEmptyLinesDirectly)
{
    waitFor(banner);
    enter("1+2\r", ">> = 3\r\n\r\n");
    enter("4*5\r", ">> = 20\r\n\r\n");
    EXPECT_EQ(transcript(), afterBanner("1+2\r\n>> = 3\r\n\r\n4*5\r\n>> = 20\r\n\r\n"));
}

TEST_F(LineEditorSession, AnEmptyLineIsNotRemembered)
{
    enter("5\r", ">> = 5\r\n\r\n");
    enter("\r", ".. identifier, number or '(' expected\r\n\r\n");
    // Up recalls 5, the last line that held text.
    enter("\x1b[A\r", "5\r\n>> = 5\r\n\r\n");
}

TEST_F(LineEditorSession, CtrlCShowsCaretC)
{
    waitFor(banner);
    waitUntilReading();
    type("9*9");
    waitFor("9*9");
    type("\x03");
    waitFor("^C\r\n");
    EXPECT_EQ(transcript(), afterBanner("9*9^C\r\n"));
    enter("2+2\r", ">> = 4\r\n\r\n");
}

} // namespace

// ----- faults that meet a session at a terminal -------------------------------------

namespace {

// SIGHUP ignored, as under nohup: a terminal that hangs up while the program waits for
// a line fails the read, which is no end of input.
class HungUpSession : public TerminalSession {
protected:
    HungUpSession() { ignoreHangUp_ = true; }
};

TEST_F(HungUpSession, HangUpIsAReadError)
{
    enter("1+1\r", ">> = 2\r\n\r\n");
    waitUntilReading();
    program().hangUp();
    EXPECT_EQ(exitStatus(), 1);
    EXPECT_EQ(errors(), "tarsk: read error: Input/output error\n");
}

// Under a stack limit of 64 KiB, too low for the line editor, the terminal is read as a
// pipe is, which the user is told once; the session works as it does there.
class SmallStackSession : public TerminalSession {
protected:
    SmallStackSession()
    {
        ignoreHangUp_ = true;
        stackLimitKiB_ = 64;
    }
};

TEST_F(SmallStackSession, TerminalIsReadWithoutTheLineEditor)
{
    waitFor(banner);
    type("1+1\r");
    waitFor(">> = 2\r\n\r\n");
    type("2*3\r");
    waitFor(">> = 6\r\n\r\n");
    type("\x04x=2\r");
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_EQ(transcript().find(">> x="), std::string::npos);
    EXPECT_EQ(errors(), hasLineEditor
                            ? "tarsk: line editing is off: the stack limit is too low for it\n"
                            : "");
}

// Under limits of the address space a little above what a start needs, 16,000 typed
// assignments fill the memory early: every later line is abandoned with the notice and
// the line editor goes on reading, until a typed line of 400 KB, for which it finds no
// memory, spends its reserve; or the reserve was spent before (or the line editor's
// start found no memory); or, with the reserve whole, the long line is told too long
// and Ctrl-D ends the session. Either way the session ends soundly: its output written,
// "tarsk: out of memory" unless the long line was told, and status 1. Never readline's own exit. (Without the line
// editor reading a line allocates nothing.)
class ShortOfMemorySession : public TerminalSession,
                             public ::testing::WithParamInterface<long> {
protected:
    void SetUp() override
    {
        if (!hasLineEditor)
            GTEST_SKIP() << "built without a line editor";
        if (sanitized)
            GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
        ignoreHangUp_ = true;
        addressSpaceKiB_ = GetParam();
        TerminalSession::SetUp();
    }
};

TEST_P(ShortOfMemorySession, EveryLaterLineIsAbandonedAndTheSessionGoesOn)
{
    // So near the least limit a start needs, the line editor's own start may find no
    // memory either.
    bool ended = !program().waitFor(banner);
    ASSERT_TRUE(!ended || program().closed()) << "no banner";
    char line[16];
    for (int first = 0; first < 16000 && !ended; first += 400) {
        std::string block;
        for (int i = first; i < first + 400; ++i) {
            std::snprintf(line, sizeof line, "v%06d=1", i);
            block += std::string(line) + "\r";
        }
        ASSERT_TRUE(program().waitUntilCanonicalModeEnds());
        type(block);
        ended = !program().waitFor(std::string(line) + "\r\n");
        ASSERT_TRUE(!ended || program().closed()) << "no " << line;
    }
    if (!ended) {
        // A listing of one name allocates nothing: its output shows that the lines
        // before are done.
        enter("!v000000\r", "v000000\t1 (v000000=1)\r\n\r\n");
        waitUntilReading();
        // A line of 400 KB, of which readline holds 16 times the longest line evaluated
        // before the line editor throws away the rest, finds no memory for that much
        // and its display: once the line editor's reserve is spent the session ends
        // soundly, before the Ctrl-D after it.
        if (program().typeWhileReading(std::string(400 * 1024, '1') + "\r"))
            program().type("\x04");
        ended = program().readUntilClosed();
        EXPECT_TRUE(ended) << "the session went on without end";
    }
    EXPECT_EQ(exitStatus(), 1) << ::testing::PrintToString(
        transcript().substr(transcript().size() < 300 ? 0 : transcript().size() - 300));
    std::string notices = errors();
    const std::string end = "tarsk: out of memory\n";
    // The line editor's reserve was spent; or enough of it was left for the line of 400
    // KB to be told too long, which needs no memory, and the Ctrl-D after it ended the
    // session.
    const bool endNotice = notices.size() >= end.size() &&
                           notices.compare(notices.size() - end.size(), end.size(), end) == 0;
    if (endNotice) {
        notices.erase(notices.size() - end.size());
    } else if (ended) {
        EXPECT_NE(transcript().find("line too long (more than 1047 characters)\r\n"),
                  std::string::npos)
            << "the session ended with neither the notice nor the long line told";
    }
    const std::string notice = "tarsk: out of memory: the line was abandoned\n";
    ASSERT_TRUE(ended || notices.size() >= notice.size()) << "no line was abandoned";
    for (std::size_t at = 0; at < notices.size(); at += notice.size())
        ASSERT_EQ(notices.substr(at, notice.size()), notice) << notices.substr(at, 200);
}

INSTANTIATE_TEST_SUITE_P(LimitsOfTheAddressSpace, ShortOfMemorySession,
                         ::testing::Values(5000L, 5250L, 5500L, 6000L));

// While tarsk runs, Ctrl-C leaves the output queued for the terminal alone; at the end
// the terminal has its modes back.
TEST_F(LineEditorSession, QueuedOutputIsKeptOnCtrlCWhileTarskRuns)
{
    // A new pseudo-terminal starts without NOFLSH; tarsk may have set it already by now.
    enter("1+1\r", ">> = 2\r\n\r\n");
    EXPECT_TRUE(program().localModeSet(NOFLSH));
    waitUntilReading();
    type("\x04");
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_FALSE(program().localModeSet(NOFLSH));
}

// A listing of 12,000 rows; the terminal is not read meanwhile, so the program stalls on
// its output long before the end, with output queued for the terminal. Ctrl-C then
// stops the listing between two rows, and every row up to there arrives: none of the
// queued ones is lost.
TEST_F(LineEditorSession, CtrlCStopsAListingBetweenRowsAndLosesNoRow)
{
    constexpr int rows = 12000;
    ASSERT_NO_FATAL_FAILURE(storeZeroRows(rows));
    waitUntilReading();
    type("!\r");
    waitFor("v00000\t0 (v00000=0)\r\n");
    const std::size_t listingStart = transcript().rfind("v00000\t0");
    // Stalled: the program sleeps in a write, with more output queued behind.
    ASSERT_NO_FATAL_FAILURE(waitUntilStalled(program().pid()));
    type("\x03");
    waitFor("interrupted\r\n\r\n");

    std::string listed = transcript().substr(listingStart);
    for (std::size_t caret; (caret = listed.find("^C")) != std::string::npos;)
        listed.erase(caret, 2);
    const std::size_t notice = listed.find("interrupted\r\n");
    ASSERT_NE(notice, std::string::npos);
    char name[16];
    int row = 0;
    for (std::size_t at = 0; at < notice; ++row) {
        std::snprintf(name, sizeof name, "v%05d", row);
        const std::string expected = std::string(name) + "\t0 (" + name + "=0)\r\n";
        ASSERT_EQ(listed.substr(at, expected.size()), expected) << "row " << row;
        at += expected.size();
    }
    EXPECT_LT(row, rows) << "the listing was not stopped";
    EXPECT_GT(row, 2048 / 22) << "the rows queued at Ctrl-C were lost";
    enter("!v11999\r", "v11999\t0 (v11999=0)\r\n\r\n");
}

} // namespace

// ----- Ctrl-Z and fg ----------------------------------------------------------------

namespace {

// The program as a shell's job in the terminal's foreground: Ctrl-Z stops it, SIGCONT
// to its group continues it, as fg does.
class JobSession : public TerminalSession {
protected:
    JobSession() { asJob_ = true; }

    // The job's process, which heads its group, once it has written its banner.
    pid_t job()
    {
        waitFor(banner);
        return program().foregroundGroup();
    }

    // Waits, under a deadline, until the process is stopped.
    static bool stopped(pid_t process)
    {
        for (int wait = 0; wait < 10000; ++wait) {
            if (inState(process, 'T'))
                return true;
            ::usleep(1000);
        }
        return false;
    }

    // The terminal's modes now are those it had before the program started.
    void expectModesAtStart() { expectModes(program().modesAtStart()); }

    // Types a listing and the lines 1+0 to lines+0 while the terminal holds the output,
    // in one write, which tarsk reads whole; once it waits in its write, stops it with
    // SIGTSTP and lets the output go on.
    void stopInAHeldPaste(pid_t tarsk, int lines)
    {
        std::string paste = "!\r";
        for (int line = 1; line <= lines; ++line)
            paste += std::to_string(line) + "+0\r";
        ASSERT_LT(paste.size(), 1024U) << "more than the terminal passes on at once";
        ASSERT_TRUE(program().holdOutput(true));
        type(paste);
        bool stalled = false;
        for (int wait = 0; wait < 10000 && !stalled; ++wait) {
            ::usleep(1000);
            stalled = program().unreadInput() == 0 && inState(tarsk, 'S');
        }
        EXPECT_TRUE(stalled);
        EXPECT_EQ(::kill(-tarsk, SIGTSTP), 0);
        EXPECT_TRUE(stopped(tarsk)) << "SIGTSTP did not stop the program";
        ASSERT_TRUE(program().holdOutput(false));
    }

    // The results of the lines 1+0 to lines+0, in order, after the listing's last row.
    void expectResultsInOrder(int lines)
    {
        waitFor(">> = " + std::to_string(lines) + "\r\n\r\n");
        std::size_t at = transcript().find("v01999\t0 (v01999=0)\r\n");
        ASSERT_NE(at, std::string::npos);
        for (int line = 1; line <= lines; ++line) {
            const std::string result = ">> = " + std::to_string(line) + "\r\n";
            const std::size_t found = transcript().find(result, at);
            ASSERT_NE(found, std::string::npos) << "no result of line " << line;
            at = found + result.size();
        }
    }

    static bool sameModes(const termios& a, const termios& b)
    {
        return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
               a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
    }

    // The terminal's modes now are the expected ones.
    void expectModes(const termios& expected)
    {
        termios now{};
        ASSERT_TRUE(program().modes(now));
        EXPECT_EQ(now.c_iflag, expected.c_iflag);
        EXPECT_EQ(now.c_oflag, expected.c_oflag);
        EXPECT_EQ(now.c_cflag, expected.c_cflag);
        EXPECT_EQ(now.c_lflag, expected.c_lflag) << "canonical mode " << ((now.c_lflag & ICANON) != 0)
                                                 << ", echo " << ((now.c_lflag & ECHO) != 0)
                                                 << ", NOFLSH " << ((now.c_lflag & NOFLSH) != 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(now.c_cc), NCCS),
                  std::string(reinterpret_cast<const char*>(expected.c_cc), NCCS));
    }

    // The modes the program has set, read before Ctrl-Z.
    termios ownModes()
    {
        termios own{};
        EXPECT_TRUE(program().modes(own));
        return own;
    }

    // Continues the stopped job as fg does; the program sets its own modes again as soon
    // as it goes on, before it writes or reads anything more, so they are waited for
    // without reading the terminal, under a deadline.
    void continueJob(pid_t job, const termios& own)
    {
        ASSERT_EQ(::kill(-job, SIGCONT), 0);
        termios now{};
        for (int wait = 0; wait < 10000 && !(program().modes(now) && sameModes(now, own)); ++wait)
            ::usleep(1000);
        expectModes(own);
    }

    // The rows of a listing of the variables v00000 to v03999, each 0.
    static constexpr int listedRows_ = 4000;

    // How many whole rows of that listing the text starts with, in order.
    static int listedRows(std::string_view text)
    {
        char name[16];
        int row = 0;
        for (std::size_t at = 0; row < listedRows_; ++row) {
            std::snprintf(name, sizeof name, "v%05d", row);
            const std::string expected = std::string(name) + "\t0 (" + name + "=0)\r\n";
            if (text.substr(at, expected.size()) != expected)
                break;
            at += expected.size();
        }
        return row;
    }

    // A pasted block whose first line lists listedRows_ rows, and whose second sets
    // after to 1; the terminal is not read meanwhile, so the program stalls on its
    // output between two calls of the line editor, the rest of the paste read already,
    // the terminal in the editor's mode. Returns once the program sleeps with output
    // queued for the terminal; listingStart is where the listing starts in the
    // transcript.
    void stallAListingInAPaste(pid_t tarsk, std::size_t& listingStart)
    {
        ASSERT_NO_FATAL_FAILURE(storeZeroRows(listedRows_));
        waitUntilReading();
        type("!\rafter=1\r");
        waitFor("v00000\t0 (v00000=0)\r\n");
        listingStart = transcript().rfind("v00000\t0");
        ASSERT_NO_FATAL_FAILURE(waitUntilStalled(tarsk));
    }
};

// A stalled listing in a paste (stallAListingInAPaste): Ctrl-Z stops the program with
// the terminal in the modes it had before the program started; after fg every row
// arrives, the rest of the paste is evaluated and the session goes on in the program's
// own modes. Without the line editor the program sets no modes, and the terminal
// driver throws away, on Ctrl-Z, the output queued for the terminal and the lines not
// read yet, as for every program that reads a terminal plainly: there the modes and
// the session that goes on after fg are checked.
TEST_F(JobSession, CtrlZWhileAPastedLineRunsGivesTheShellItsModesAndLosesNothing)
{
    const pid_t tarsk = job();
    ASSERT_GT(tarsk, 0);
    ASSERT_NE(tarsk, program().pid()) << "the job has no process group of its own";
    std::size_t listingStart = 0;
    ASSERT_NO_FATAL_FAILURE(stallAListingInAPaste(tarsk, listingStart));
    const termios own = ownModes();

    type("\x1a");
    ASSERT_TRUE(stopped(tarsk)) << "Ctrl-Z did not stop the program";
    expectModesAtStart();
    ASSERT_NO_FATAL_FAILURE(continueJob(tarsk, own));

    waitFor("v03999\t0 (v03999=0)\r\n");
    if (hasLineEditor) {
        waitFor(">> after= 1\r\n\r\n");
        EXPECT_EQ(listedRows(transcript().substr(listingStart)), listedRows_);
        waitUntilReading();
        EXPECT_TRUE(program().localModeSet(NOFLSH)) << "the program's own modes were not set again";
    }
    enter("2*3\r", ">> = 6\r\n\r\n");
    waitUntilReading();
    type("\x04");
    EXPECT_EQ(exitStatus(), 0);
    expectModesAtStart();
}

// Ctrl-Z while the line editor waits for a key stops the program as readline does,
// with the terminal in the modes it had before the program started; after fg the
// half-typed line is still there and editing goes on.
TEST_F(JobSession, CtrlZAtTheLineEditorKeepsTheTypedLine)
{
    if (!hasLineEditor)
        GTEST_SKIP() << "built without a line editor";
    const pid_t tarsk = job();
    ASSERT_GT(tarsk, 0);
    enter("x=5\r", ">> x= 5\r\n\r\n");
    waitUntilReading();
    type("x*1");
    waitFor("x*1");
    const termios own = ownModes();
    type("\x1a");
    ASSERT_TRUE(stopped(tarsk)) << "Ctrl-Z did not stop the program";
    expectModesAtStart();
    ASSERT_NO_FATAL_FAILURE(continueJob(tarsk, own));
    enter("0\r", ">> = 50\r\n\r\n");
    enter("x+1\r", ">> = 6\r\n\r\n");
    waitUntilReading();
    type("\x04");
    EXPECT_EQ(exitStatus(), 0);
    expectModesAtStart();
}

// Ctrl-Z as soon as the banner shows, before the line editor has set its modes, stops
// the program; after fg the next line is evaluated.
TEST_F(JobSession, CtrlZAtOnceAfterTheBannerLosesNoLine)
{
    const pid_t tarsk = job();
    ASSERT_GT(tarsk, 0);
    type("\x1a");
    ASSERT_TRUE(stopped(tarsk)) << "Ctrl-Z did not stop the program";
    ASSERT_EQ(::kill(-tarsk, SIGCONT), 0);
    type("1+1\r");
    waitFor(">> = 2\r\n\r\n");
    enter("2+2\r", ">> = 4\r\n\r\n");
    waitUntilReading();
    type("\x04");
    EXPECT_EQ(exitStatus(), 0);
    expectModesAtStart();
}

// Keys and Ctrl-Z in one write, so that the stop can come just as the wait for keys
// ends, before they are read. While the job is stopped in the terminal's foreground (as
// under a shell that waits for it alone), a Ctrl-C, in the modes it gave back, without
// NOFLSH, makes the driver throw those keys away; after SIGCONT the Ctrl-C shows at once
// and the next line is evaluated. The read of the keys that were gone had waited, deaf
// to the Ctrl-C, until the next line came, and threw that line away as typed ahead of
// the Ctrl-C. Several rounds, as the stop does not always come at that point.
TEST_F(JobSession, CtrlCWhileStoppedRightAfterKeysLosesNoLaterLine)
{
    if (!hasLineEditor)
        GTEST_SKIP() << "built without a line editor";
    const pid_t tarsk = job();
    ASSERT_GT(tarsk, 0);
    for (int round = 1; round <= 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        waitUntilReading();
        type("x\x1a");
        ASSERT_TRUE(stopped(tarsk)) << "Ctrl-Z did not stop the program";
        type("\x03");
        ASSERT_NO_FATAL_FAILURE(waitFor("^C"));
        ASSERT_EQ(::kill(-tarsk, SIGCONT), 0);
        ASSERT_NO_FATAL_FAILURE(waitFor("^C\r\n"));
        ASSERT_NO_FATAL_FAILURE(
            enter(std::to_string(round) + "+1\r", ">> = " + std::to_string(round + 1) + "\r\n\r\n"));
    }
    waitUntilReading();
    type("\x04");
    EXPECT_EQ(exitStatus(), 0);
    expectModesAtStart();
}

// A program that leads its session (started at the terminal by no shell) heads a group
// that the kernel never stops on Ctrl-Z: Ctrl-Z among typed keys changes nothing, the
// keys around it make one line, echoed once, and the terminal keeps its modes.
TEST_F(LineEditorSession, CtrlZWhereNothingCanStopTheProgramChangesNothing)
{
    waitUntilReading();
    termios own{};
    ASSERT_TRUE(program().modes(own));
    for (int line = 0; line < 50; ++line) {
        type("40\x1a" "+\x1a" + std::to_string(line) + "\r");
        waitFor("40+" + std::to_string(line) + "\r\n>> = " + std::to_string(40 + line) + "\r\n\r\n");
    }
    waitUntilReading();
    termios now{};
    ASSERT_TRUE(program().modes(now));
    EXPECT_EQ(now.c_lflag, own.c_lflag);
    EXPECT_EQ(transcript().find("^Z"), std::string::npos);
    type("\x04");
    EXPECT_EQ(exitStatus(), 0);
}

} // namespace

// ----- signals that end the program ------------------------------------------------

namespace {

// A signal whose default action ends the program, as a person, a shell or a limit sends
// it: by kill, or typed at the terminal (Ctrl-\ signals the foreground group).
struct EndingSignal {
    const char* name;
    int number;
    bool typed;
};

void PrintTo(const EndingSignal& signal, std::ostream* out)
{
    *out << signal.name;
}

class SignalledJob : public JobSession, public ::testing::WithParamInterface<EndingSignal> {
protected:
    // Sends the signal to the program, or types it, while the process started at the
    // terminal, the job's shell, is held stopped: it ends when the program ends, and
    // the hang-up of the terminal at its end would throw away what the program wrote
    // that the test has not read yet. Returns once the program has ended and all it
    // wrote is read, the terminal still open; then lets the shell go on.
    void endBySignal(pid_t tarsk)
    {
        const pid_t shell = program().pid();
        ASSERT_EQ(::kill(shell, SIGSTOP), 0);
        ASSERT_TRUE(stopped(shell));
        if (GetParam().typed) {
            type("\x1c");
        } else {
            ASSERT_EQ(::kill(tarsk, GetParam().number), 0);
        }
        // Ended, not reaped by its stopped parent.
        for (int wait = 0; wait < 10000 && !inState(tarsk, 'Z'); ++wait)
            ::usleep(1000);
        const bool ended = inState(tarsk, 'Z');
        for (int wait = 0; wait < 1000 && program().queuedOutput() > 0; ++wait)
            program().readFor(std::chrono::milliseconds(10));
        EXPECT_TRUE(ended) << "the signal did not end the program";
        if (ended)
            expectModesAtStart();
        ASSERT_EQ(::kill(shell, SIGCONT), 0);
        EXPECT_EQ(program().endingSignal(), GetParam().number);
    }
};

// A stalled listing in a paste (stallAListingInAPaste), the terminal in the line
// editor's mode and with NOFLSH: the signal ends the program, and the terminal has the
// modes it had before the program started, with every row that the program wrote
// before the signal still arriving, in order. Without the line editor the program sets
// no modes; the terminal driver, without NOFLSH, throws away on Ctrl-\ the output
// queued for the terminal, as for every program that reads a terminal plainly.
TEST_P(SignalledJob, WhileAPastedLineRunsTheTerminalGetsItsModesBackAndNoOutputIsLost)
{
    const pid_t tarsk = job();
    ASSERT_GT(tarsk, 0);
    std::size_t listingStart = 0;
    ASSERT_NO_FATAL_FAILURE(stallAListingInAPaste(tarsk, listingStart));
    const std::size_t written = transcript().size() + program().queuedOutput() - listingStart;
    ASSERT_NO_FATAL_FAILURE(endBySignal(tarsk));
    if (GetParam().typed && !hasLineEditor)
        return;
    constexpr std::size_t rowSize = sizeof "v00000\t0 (v00000=0)\r\n" - 1;
    const std::size_t rows = listedRows(transcript().substr(listingStart));
    EXPECT_GT((rows + 1) * rowSize, written)
        << "of " << written << " bytes written, " << rows << " whole rows arrived";
    EXPECT_LT(rows, static_cast<std::size_t>(listedRows_)) << "the listing did not stall";
}

// At the line editor, a line half typed: the same, where readline has its own handlers.
TEST_P(SignalledJob, AtTheLineEditorTheTerminalGetsItsModesBack)
{
    const pid_t tarsk = job();
    ASSERT_GT(tarsk, 0);
    enter("x=5\r", ">> x= 5\r\n\r\n");
    waitUntilReading();
    type("x*1");
    waitFor("x*1");
    for (int wait = 0; wait < 10000 && !inState(tarsk, 'S'); ++wait)
        ::usleep(1000);
    ASSERT_NO_FATAL_FAILURE(endBySignal(tarsk));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalledJob,
    ::testing::Values(EndingSignal{"SIGHUP", SIGHUP, false}, EndingSignal{"SIGTERM", SIGTERM, false},
                      EndingSignal{"SIGQUIT", SIGQUIT, false},
                      EndingSignal{"CtrlBackslash", SIGQUIT, true},
                      EndingSignal{"SIGALRM", SIGALRM, false}, EndingSignal{"SIGUSR1", SIGUSR1, false},
                      EndingSignal{"SIGUSR2", SIGUSR2, false}, EndingSignal{"SIGXCPU", SIGXCPU, false},
                      EndingSignal{"SIGABRT", SIGABRT, false}),
    [](const ::testing::TestParamInfo<EndingSignal>& info) { return std::string(info.param.name); });

// Under nohup SIGHUP stays ignored, at the line editor and between the lines of a
// paste: the session goes on, in the program's own modes, with no row lost.
class HangUpIgnoredJob : public JobSession {
protected:
    HangUpIgnoredJob() { ignoreHangUp_ = true; }
};

TEST_F(HangUpIgnoredJob, SIGHUPChangesNothing)
{
    const pid_t tarsk = job();
    ASSERT_GT(tarsk, 0);
    enter("x=5\r", ">> x= 5\r\n\r\n");
    waitUntilReading();
    ASSERT_EQ(::kill(tarsk, SIGHUP), 0);
    ASSERT_NO_FATAL_FAILURE(enter("x*2\r", ">> = 10\r\n\r\n"));
    std::size_t listingStart = 0;
    ASSERT_NO_FATAL_FAILURE(stallAListingInAPaste(tarsk, listingStart));
    ASSERT_EQ(::kill(tarsk, SIGHUP), 0);
    waitFor(">> after= 1\r\n\r\n");
    EXPECT_EQ(listedRows(transcript().substr(listingStart)), listedRows_);
    waitUntilReading();
    if (hasLineEditor) {
        EXPECT_TRUE(program().localModeSet(NOFLSH)) << "the program's own modes are gone";
    }
    type("\x04");
    EXPECT_EQ(exitStatus(), 0);
    expectModesAtStart();
}

} // namespace

// ----- keys, signals and environments that a hostile user tries ---------------------

namespace {

// Keys that end an incremental search (Ctrl-R) in another keymap than the main one:
// Ctrl-X and then `)` (end of a keyboard macro that was never started), `e` (a macro
// that was never recorded) or `a` (bound to nothing), each of which made readline's
// callback mode call through a null pointer. The search ends, the command fails, and
// the session goes on.
class KeysEndingASearch : public LineEditorSession,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(KeysEndingASearch, LeaveTheSessionGoingOn)
{
    enter("1+1\r", ">> = 2\r\n\r\n");
    waitUntilReading();
    type(GetParam());
    goesOnAfterTheBell();
}

INSTANTIATE_TEST_SUITE_P(CtrlRCtrlX, KeysEndingASearch,
                         ::testing::Values("\x12\x18)", "\x12\x18"
                                                        "e",
                                           "\x12\x18"
                                           "a",
                                           "\x12"
                                           "1\x18)"));

// Ctrl-O after a line of the history was edited and left (Ctrl-P, a byte, Page Down,
// Ctrl-P) enters the recalled line as Enter does, and the session goes on; readline's
// operate-and-get-next freed memory twice there as the next line began, and tarsk ended
// with "free(): double free detected". Page Down finds no newer line holding "Y\x93" and
// gives back the line being typed, so that Ctrl-P recalls the edited line.
TEST_F(LineEditorSession, CtrlOAfterAnEditedHistoryLineEntersTheLine)
{
    enter("1+1\r", ">> = 2\r\n\r\n");
    enter("2+2\r", ">> = 4\r\n\r\n");
    enter("Y\r", ">> = 0\r\n\r\n");
    enter("\x10\x93\x1b[6~\x10\x0f", "\r\n \x93.. end of input expected\r\n\r\n");
    enter("3*3\r", ">> = 9\r\n\r\n");
    waitUntilReading();
    type("\x04");
    EXPECT_EQ(exitStatus(), 0);
}

// Page Up (a search of the history for the text before the point) on the oldest line of
// the history, emptied (Ctrl-P, Ctrl-A, Ctrl-K), finds nothing; the empty line entered
// then leaves that line of the history as it was, and recalled, with or without an undo
// (Ctrl-_) first, it is evaluated. readline's search had freed the line's undo list
// while the history kept it: undoing it, or ending the line, used freed memory.
class SearchOnTheEmptiedOldestLine : public LineEditorSession,
                                     public ::testing::WithParamInterface<const char*> {};

TEST_P(SearchOnTheEmptiedOldestLine, LeavesThatLineOfTheHistoryWhole)
{
    enter("1+1\r", ">> = 2\r\n\r\n");
    enter(std::string("\x10\x01\x0b\x1b[5~\r").append(GetParam()), ">> = 2\r\n\r\n");
    enter("3*3\r", ">> = 9\r\n\r\n");
    waitUntilReading();
    type("\x04");
    EXPECT_EQ(exitStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(PageUp, SearchOnTheEmptiedOldestLine,
                         ::testing::Values("\x10\r", "\x10\x1f\r", "\x10\x1b[5~\r"));

// Meta-P at a recalled line of the history searches from the line being typed, and
// finding nothing, gives it back; readline's stayed at the recalled line, which was
// then overwritten with an empty one as the line ended, and moving on from it freed an
// undo list that the history kept.
TEST_F(LineEditorSession, AFailedSearchFromARecalledLineLeavesTheHistoryWhole)
{
    enter("1+1\r", ">> = 2\r\n\r\n");
    enter("9\x10\x1bpZ\r\r", ">> = 9\r\n\r\n");
    enter("\x10\r", ">> = 9\r\n\r\n");
    enter("\x10\x10\r", ">> = 2\r\n\r\n");
    waitUntilReading();
    type("\x04");
    EXPECT_EQ(exitStatus(), 0);
}

// In vi mode (Meta-Ctrl-J), in the command mode, on a line that ends with bytes that are
// no character in UTF-8, the vi commands that move by words or to the matching bracket
// ring the bell, and Ctrl-C then ends the line; readline's own looped for ever.
class ViCommandOverStrayBytes : public LineEditorSession,
                                public ::testing::WithParamInterface<const char*> {};

TEST_P(ViCommandOverStrayBytes, LeavesTheSessionGoingOn)
{
    enter("1+1\r", ">> = 2\r\n\r\n");
    waitUntilReading();
    type("\x1b\x0a"
         "a\xfe\x8a");
    waitFor("a\xfe\x8a");
    // Escape alone, so that it leaves insert mode instead of starting a key sequence
    // with the keys after it: the cursor moves back.
    type("\x1b");
    waitFor("\b");
    type(GetParam());
    goesOnAfterTheBell();
}

INSTANTIATE_TEST_SUITE_P(WordsAndBrackets, ViCommandOverStrayBytes,
                         ::testing::Values("0w", "0W", "0e", "$E", "0\\", "$*", "0=", "0%",
                                           "02w"));

// On a line that holds a character that the locale's encoding knows but cannot print
// (U+05FB, which no script has), readline's commands that step forward over characters
// looped for ever, deaf to Ctrl-C: in emacs mode those that move by words (forward-word,
// kill-word, the case changes), in vi mode % from before it. They ring the bell there
// instead, and Ctrl-C then ends the line. Each case: the keys that make the line and set
// the cursor, and the command.
struct StepOverUnprintable {
    const char* line;
    const char* command;
};

class CommandOverAnUnprintableCharacter
    : public LineEditorSession,
      public ::testing::WithParamInterface<StepOverUnprintable> {};

TEST_P(CommandOverAnUnprintableCharacter, RingsTheBell)
{
    enter("1+1\r", ">> = 2\r\n\r\n");
    waitUntilReading();
    type(GetParam().line);
    waitFor("\xd7\xbb");
    waitUntilReading();
    type(GetParam().command);
    goesOnAfterTheBell();
}

INSTANTIATE_TEST_SUITE_P(
    EmacsAndVi, CommandOverAnUnprintableCharacter,
    ::testing::Values(StepOverUnprintable{"a\xd7\xbb\x01", "\x1b" "f"},
                      StepOverUnprintable{"a\xd7\xbb\x01", "\x1b[1;5C"},
                      StepOverUnprintable{"a\xd7\xbb\x01", "\x1b" "d"},
                      StepOverUnprintable{"a\xd7\xbb\x01", "\x1b" "c"},
                      StepOverUnprintable{"a\xd7\xbb\x01", "\x1b" "u"},
                      StepOverUnprintable{"a\xd7\xbb\x01", "\x1b" "l"},
                      StepOverUnprintable{"a\xd7\xbb\x01", "\x1b" "2\x1b" "f"},
                      StepOverUnprintable{"\x1b\x0a/\xd7\xbb\x1b", "0%"},
                      StepOverUnprintable{"\x1b\x0a/\xd7\xbb\x1b", "0w"},
                      StepOverUnprintable{"\x1b\x0a/\xd7\xbb\x1b", "0e"}));

// The sequences of bracketed paste do nothing: a paste from a terminal that another
// program left in that mode arrives line by line, and a lone opening sequence leaves
// Ctrl-C, Enter and Ctrl-D working.
TEST_F(LineEditorSession, BracketedPasteSequencesDoNothing)
{
    waitUntilReading();
    type("\x1b[200~1+1\r2+2\r3+3\x1b[201~\r");
    waitFor(">> = 2\r\n\r\n");
    waitFor(">> = 4\r\n\r\n");
    waitFor(">> = 6\r\n\r\n");
    waitUntilReading();
    type("\x1b[200~4+4\r");
    waitFor(">> = 8\r\n\r\n");
    waitUntilReading();
    type("\x1b[200~7");
    type("\x03");
    waitFor("^C\r\n");
    enter("5+5\r", ">> = 10\r\n\r\n");
    waitUntilReading();
    type("\x1b[200~\x04");
    EXPECT_EQ(exitStatus(), 0);
}

// M-b and M-DEL (backward-word, backward-kill-word) move back over letters and digits
// as readline's own commands do, also with a count (M-2 M-b), and after a word that
// fills many rows.
TEST_F(LineEditorSession, MovingBackByWordsStopsAtTheStartOfEachWord)
{
    enter("ab=2\r", ">> ab= 2\r\n\r\n");
    enter("cd=5\r", ">> cd= 5\r\n\r\n");
    enter("ab*cd\x1b" "b1+\r", ">> = 7\r\n\r\n");
    enter("ab*cd  \x1b" "b\x1b" "b3*\r", ">> = 30\r\n\r\n");
    enter("cd-ab*ab\x1b" "2\x1b" "b(\x05)\r", ">> = 1\r\n\r\n");
    enter("ab*cd\x1b\x7f" "3\r", ">> = 6\r\n\r\n");
    enter("ab+cd*ab\x1b" "2\x1b\x7f" "1\r", ">> = 3\r\n\r\n");
    const std::string word(3000, 'w');
    enter("cd" + word + "\x1b" "b\x0b" "\x1b" "b\x0b" "ab\r", ">> = 2\r\n\r\n");
}

// A signal that ends tarsk ends it while its output is held with Ctrl-S (the terminal
// then takes no more of it and tarsk waits in its write), with the terminal's modes
// back.
class SignalWhileOutputHeld : public LineEditorSession,
                              public ::testing::WithParamInterface<int> {};

TEST_P(SignalWhileOutputHeld, EndsTarsk)
{
    const pid_t tarsk = program().pid();
    ASSERT_NO_FATAL_FAILURE(storeZeroRows(2000));
    waitUntilReading();
    type("\x13");
    type("!\r");
    bool stalled = false;
    for (int wait = 0; wait < 10000 && !stalled; ++wait) {
        ::usleep(1000);
        stalled = wait > 100 && inState(tarsk, 'S');
    }
    ASSERT_TRUE(stalled);
    ASSERT_EQ(::kill(tarsk, GetParam()), 0);
    EXPECT_EQ(program().endingSignal(), GetParam());
    type("\x11");
    termios now{};
    ASSERT_TRUE(program().modes(now));
    EXPECT_EQ(now.c_lflag, program().modesAtStart().c_lflag);
}

INSTANTIATE_TEST_SUITE_P(Ending, SignalWhileOutputHeld,
                         ::testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1));

// The environment bounded before the banner: an init file that includes itself is left
// out with a notice; window sizes in COLUMNS and LINES beyond what a terminal reports,
// for a terminal that reports none, are not taken, and the start stays small.
class EnvironmentSession : public LineEditorSession {
protected:
    void expectAWorkingSession()
    {
        waitFor(banner);
        enter("1+2\r", ">> = 3\r\n\r\n");
        EXPECT_LT(residentPeakKiB(program().pid()), 64L * 1024 * (sanitized ? 4 : 1));
        waitUntilReading();
        type("\x04");
        EXPECT_EQ(exitStatus(), 0);
    }
};

class SelfIncludingInitFile : public EnvironmentSession {
protected:
    void SetUp() override
    {
        ignoreHangUp_ = true;
        file_ = "/tmp/tarsk-inputrc-" + std::to_string(::getpid());
        if (FILE* file = std::fopen(file_.c_str(), "w")) {
            std::fprintf(file, "set bell-style none\n$include %s\n", file_.c_str());
            std::fclose(file);
        }
        environment_.push_back("INPUTRC=" + file_);
        EnvironmentSession::SetUp();
    }
    void TearDown() override
    {
        EnvironmentSession::TearDown();
        std::remove(file_.c_str());
    }
    std::string file_;
};

TEST_F(SelfIncludingInitFile, IsLeftOutWithANotice)
{
    expectAWorkingSession();
    EXPECT_EQ(errors(), "tarsk: line editing leaves out the init file " + file_ +
                            ": it includes files more than 16 levels deep\n");
}

class HugeWindowSize : public EnvironmentSession,
                       public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        rows_ = 0;
        columns_ = 0;
        environment_.push_back(std::string("COLUMNS=") + GetParam());
        environment_.push_back(std::string("LINES=") + GetParam());
        EnvironmentSession::SetUp();
    }
};

TEST_P(HugeWindowSize, IsNotTaken)
{
    expectAWorkingSession();
}

INSTANTIATE_TEST_SUITE_P(ColumnsAndLines, HugeWindowSize,
                         ::testing::Values("100000000", "1000000000", "2147483647",
                                           "99999999999999999999"));

} // namespace

// ----- stops and continues while output is held, and under a shell -------------------

namespace {

// A paste of 120 lines after a listing, while the terminal holds tarsk's output: once
// tarsk has read the whole paste and waits in its write, SIGTSTP to the job stops it at
// once (readline's handler only noted it, and tarsk went on until Ctrl-Q); the output
// resumed and fg, every line gives its own result, in order (readline's handler threw
// away the line end it held back from a burst of pasted characters, and two lines became
// one: 3764+03765+0 gave 7529).
TEST_F(JobSession, StoppedWhileItsOutputIsHeldMergesNoLines)
{
    if (!hasLineEditor)
        GTEST_SKIP() << "built without a line editor";
    const pid_t tarsk = job();
    ASSERT_GT(tarsk, 0);
    ASSERT_NO_FATAL_FAILURE(storeZeroRows(2000));
    waitUntilReading();
    constexpr int lines = 120;
    ASSERT_NO_FATAL_FAILURE(stopInAHeldPaste(tarsk, lines));
    EXPECT_EQ(::kill(-tarsk, SIGCONT), 0);
    ASSERT_NO_FATAL_FAILURE(expectResultsInOrder(lines));
    enter("2*3\r", ">> = 6\r\n\r\n");
    waitUntilReading();
    type("\x04");
    EXPECT_EQ(exitStatus(), 0);
}

// tarsk as a job of an interactive shell (dash -i): after Ctrl-Z and bg, tarsk stops at
// once (on SIGTTOU) instead of setting its modes on the terminal that the shell holds,
// which keeps echoing what is typed to it; after fg the session goes on with no signal
// left blocked, and at its end the shell has its terminal as it was.
class DashSession : public JobSession {
protected:
    DashSession()
    {
        asJob_ = false;
        programPath_ = "/bin/dash";
        arguments_ = {"-i"};
        environment_ = {"PS1=$ "};
    }
    void SetUp() override
    {
        if (!hasLineEditor)
            GTEST_SKIP() << "built without a line editor";
        if (::access("/bin/dash", X_OK) != 0)
            GTEST_SKIP() << "no /bin/dash";
        JobSession::SetUp();
    }

    // The signals blocked in the process, from /proc.
    static std::string blockedSignals(pid_t process)
    {
        const std::string status = tarskTest::processFile(process, "status");
        const std::size_t at = status.find("SigBlk:");
        return at == std::string::npos ? "" : status.substr(at + 7, status.find('\n', at) - at - 7);
    }

    // Starts tarsk from the shell's prompt, first keeping the shell's terminal modes in
    // shell; tarsk's process, or 0 where it did not start as the shell's job.
    pid_t startFromTheShell(termios& shell)
    {
        waitFor("$ ");
        const bool kept = program().modes(shell);
        EXPECT_TRUE(kept) << "the shell's terminal modes could not be read";
        if (!kept)
            return 0;
        type(std::string(tarskTest::tarskProgram()) + "\r");
        return job();
    }

    // tarsk stopped at the shell's prompt: bg leaves it stopped and the shell's terminal
    // as it was, so that the shell's own command echoes and runs; then fg.
    void bgLeavesItStoppedThenFg(pid_t tarsk, const termios& shell)
    {
        type("bg\r");
        waitFor("$ ");
        ASSERT_TRUE(stopped(tarsk)) << "tarsk went on in the background";
        expectModes(shell);
        type("echo HEL''LO\r");
        waitFor("echo HEL''LO\r\n");
        waitFor("HELLO\r\n");
        type("fg\r");
    }

    // Ctrl-D ends tarsk, the shell has its terminal as it was, and exit ends the shell.
    void endBackAtTheShell(const termios& shell)
    {
        waitUntilReading();
        type("\x04");
        waitFor("$ ");
        expectModes(shell);
        type("exit\r");
        EXPECT_EQ(exitStatus(), 0);
    }
};

TEST_F(DashSession, BgAfterCtrlZLeavesTheShellsTerminalAlone)
{
    termios shell{};
    const pid_t tarsk = startFromTheShell(shell);
    ASSERT_GT(tarsk, 0);
    ASSERT_NE(tarsk, program().pid());
    enter("x=5\r", ">> x= 5\r\n\r\n");
    waitUntilReading();
    type("\x1a");
    ASSERT_TRUE(stopped(tarsk));
    waitFor("$ ");
    ASSERT_NO_FATAL_FAILURE(bgLeavesItStoppedThenFg(tarsk, shell));
    enter("x+1\r", ">> = 6\r\n\r\n");
    EXPECT_EQ(blockedSignals(tarsk), "\t0000000000000000");
    endBackAtTheShell(shell);
}

} // namespace

namespace {

// The same in the middle of a paste: stopped while it waits for its held output, then
// bg, tarsk stops at once instead of reading the terminal from the background (where
// SIGTTIN stopped it with NOFLSH left on the shell's terminal); after fg the rest of the
// paste is evaluated, every line once and in order.
TEST_F(DashSession, BgInTheMiddleOfAPasteLeavesTheShellsTerminalAlone)
{
    termios shell{};
    const pid_t tarsk = startFromTheShell(shell);
    ASSERT_GT(tarsk, 0);
    ASSERT_NO_FATAL_FAILURE(storeZeroRows(2000));
    waitUntilReading();
    constexpr int lines = 120;
    ASSERT_NO_FATAL_FAILURE(stopInAHeldPaste(tarsk, lines));
    waitFor("$ ");
    ASSERT_NO_FATAL_FAILURE(bgLeavesItStoppedThenFg(tarsk, shell));
    ASSERT_NO_FATAL_FAILURE(expectResultsInOrder(lines));
    endBackAtTheShell(shell);
}

} // namespace