// What the program spares its machine: a descriptor left non-blocking with nothing to
// read is waited on, not read again and again; and piped output goes out in few large
// writes, not one per line. Both are measured against what the program did: the
// processor time it used while it had nothing to read, the writes it made for the
// bytes and the time it ran.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

pid_t startProgram(int input, int output)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(input, STDIN_FILENO);
        ::dup2(output, STDOUT_FILENO);
        ::close_range(3, ~0U, 0);
        ::execl(TARSK_PROGRAM, TARSK_PROGRAM, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

double processorSeconds(const rusage& usage)
{
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Standard input a non-blocking pipe that stays empty for half a second, then holds one
// line and ends: the program waits without using the processor, then evaluates it.
TEST(Restraint, EmptyNonBlockingInputIsWaitedOn)
{
    int input[2];
    int output[2];
    ASSERT_EQ(::pipe(input), 0);
    ASSERT_EQ(::pipe(output), 0);
    ASSERT_EQ(::fcntl(input[0], F_SETFL, O_NONBLOCK), 0);
    const pid_t child = startProgram(input[0], output[1]);
    ASSERT_GT(child, 0);
    ::close(input[0]);
    ::close(output[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(::write(input[1], "1+1\n", 4), 4);
    ::close(input[1]);
    std::string received;
    char chunk[4096];
    for (ssize_t got; (got = ::read(output[0], chunk, sizeof chunk)) > 0;)
        received.append(chunk, static_cast<std::size_t>(got));
    ::close(output[0]);
    int status = 0;
    rusage usage{};
    ASSERT_EQ(::wait4(child, &status, 0, &usage), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(received.find(">> = 2\n"), std::string::npos) << received;
    // A program that reads the empty pipe again and again spends most of the half
    // second on it, even on a loaded machine; one that waits spends almost nothing.
    EXPECT_LT(processorSeconds(usage), 0.05);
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
    char path[] = "/tmp/tarsk-quick-XXXXXX";
    const int file = ::mkstemp(path);
    ASSERT_GE(file, 0);
    ::unlink(path);
    ASSERT_EQ(::write(file, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    ASSERT_EQ(::lseek(file, 0, SEEK_SET), 0);
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sockets), 0);
    const int room = 1 << 20;
    ::setsockopt(sockets[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = startProgram(file, sockets[0]);
    ASSERT_GT(child, 0);
    ::close(file);
    ::close(sockets[0]);
    std::size_t bytes = 0;
    int writes = 0;
    static char message[1 << 20];
    for (ssize_t got; (got = ::recv(sockets[1], message, sizeof message, 0)) > 0; ++writes)
        bytes += static_cast<std::size_t>(got);
    ::close(sockets[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::size_t fullBuffers = bytes / (64 * 1024);
    const std::size_t reads = lines.size() / (64 * 1024) + 1;
    const auto timedFlushes =
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 50;
    EXPECT_LE(writes, static_cast<long long>(fullBuffers + reads) + timedFlushes + 1)
        << bytes << " bytes in " << writes << " writes";
}

} // namespace
