// What the program spares its machine: a descriptor left non-blocking with nothing to
// read is waited on, not read again and again; and piped output goes out in few large
// writes, not one per line. Both are measured against what the program did: the
// processor time it used while it had nothing to read, the writes it made for the
// bytes and the time it ran.
#include "childProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tarskTest {
namespace {

// Standard input a non-blocking pipe that stays empty for half a second, then holds one
// line and ends: the program waits without using the processor, then evaluates it.
TEST(Restraint, EmptyNonBlockingInputIsWaitedOn)
{
    ProgramSetup setup;
    setup.feedInput = true;
    setup.nonBlockingInput = true;
    setup.readOutput = true;
    ChildProgram program(setup);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(::write(program.input(), "1+1\n", 4), 4);
    program.closeInput();
    const std::string received = readToEnd(program.output());
    const ProgramRun run = program.wait();
    EXPECT_EQ(run.exitStatus, 0) << "signal " << run.signal;
    EXPECT_NE(received.find(">> = 2\n"), std::string::npos) << received;
    // A program that reads the empty pipe again and again spends most of the half
    // second on it, even on a loaded machine; one that waits spends almost nothing.
    EXPECT_LT(run.processorSeconds, 0.05);
}

// 20,000 quick lines from a file, standard output a socket that keeps every write a
// message of its own: the output goes out when the buffer fills, before each read of
// 64 KiB of input, when it has waited 50 ms, and at the end, so the writes are few for
// the bytes and the time taken.
TEST(Restraint, PipedOutputGoesOutInFewWrites)
{
    std::string lines;
    for (int k = 0; k < 20000; ++k)
        lines += "1+" + std::to_string(k) + "\n";
    const ScratchFile file;
    file.write(lines);
    ProgramSetup setup;
    setup.inputPath = file.path();
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets), 0);
    const int room = 1 << 20;
    ::setsockopt(sockets[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    setup.outputDescriptor = sockets[0];
    const auto start = std::chrono::steady_clock::now();
    ChildProgram program(setup);
    ::close(sockets[0]);
    std::size_t bytes = 0;
    int writes = 0;
    static char message[1 << 20];
    for (ssize_t got; (got = ::recv(sockets[1], message, sizeof message, 0)) > 0; ++writes)
        bytes += static_cast<std::size_t>(got);
    ::close(sockets[1]);
    const ProgramRun run = program.wait();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.exitStatus, 0) << "signal " << run.signal;
    const std::size_t fullBuffers = bytes / (64 * 1024);
    const std::size_t reads = lines.size() / (64 * 1024) + 1;
    const auto timedFlushes =
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 50;
    EXPECT_LE(writes, static_cast<long long>(fullBuffers + reads) + timedFlushes + 1)
        << bytes << " bytes in " << writes << " writes";
}

} // namespace
} // namespace tarskTest
