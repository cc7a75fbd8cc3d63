// The soak run: a long generated session through the program, checked as a whole.
//
//   tarsk_soak PROGRAM LINES [NAMES [SEED]]
//
// Writes LINES generated lines to the program's standard input while reading its
// standard output, and fails unless the program ends with status 0, writes nothing on
// standard error and ends every line with one empty line. The session mixes valid
// statements over a pool of NAMES variable names (in changing letter case) with junk
// bytes, NULs, carriage returns, bytes 128 to 255, deep nesting and over-long lines;
// junk holds no letters, so the pool is every name the session can create. The same
// arguments always give the same session. Prints the peak memory of the program, which
// should depend on NAMES and not on LINES.
#include "childProgram.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// splitmix64: a fixed sequence on every platform, unlike the standard distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // 0 to bound - 1.
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
    bool percent(std::size_t chance) { return below(100) < chance; }

private:
    std::uint64_t state_;
};

// The parts one after the other (operator+ on a literal and a string trips a false
// warning of g++ 12).
template <typename... Parts>
std::string concat(const Parts&... parts)
{
    std::string text;
    ((text += parts), ...);
    return text;
}

class SessionWriter {
public:
    SessionWriter(std::size_t names, std::uint64_t seed) : names_(names), random_(seed) {}

    // One line, without its line feed.
    std::string line()
    {
        const std::size_t kind = random_.below(1000);
        if (kind < 400)
            return concat(name(), blanks(), "=", blanks(), expression(3));
        if (kind < 600)
            return concat(blanks(), expression(3), blanks());
        if (kind < 610)
            return concat("!", blanks(), name(), blanks(), "-", blanks(), name());
        if (kind < 660)
            return concat("!", blanks(), name());
        if (kind < 661 && random_.percent(10))
            return "!";
        if (kind < 760)
            return junk(1 + random_.below(80));
        if (kind < 810)
            return withByte(concat(name(), "=", expression(2)), '\0');
        if (kind < 860)
            return concat(withByte(concat(name(), " = ", expression(2)), '\r'), "\r");
        if (kind < 910)
            return withByte(expression(2), static_cast<char>(128 + random_.below(128)));
        if (kind < 930)
            return nested(1 + random_.below(520));
        if (kind < 940)
            return concat(name(), "=", name(), "+1");
        if (kind < 945)
            return overLong();
        if (kind < 950)
            return std::string(1046, ' ') + "7";
        return number();
    }

private:
    std::string name()
    {
        std::size_t index = random_.below(names_);
        std::string text(1, random_.percent(50) ? 'v' : 'V');
        do {
            const char letter = static_cast<char>('a' + index % 26);
            text += random_.percent(20) ? static_cast<char>(letter - 'a' + 'A') : letter;
            index /= 26;
        } while (index > 0);
        return text;
    }

    std::string number()
    {
        static const char* const numbers[] = {"0", "1", "2.5", "1e308", "1e-320", "3.",
                                              ".5", "1e400", "0.1", "7e15", "123456789"};
        return numbers[random_.below(sizeof numbers / sizeof numbers[0])];
    }

    std::string blanks()
    {
        static const char* const runs[] = {"", "", "", " ", "\t", " \v ", "\r"};
        return runs[random_.below(sizeof runs / sizeof runs[0])];
    }

    std::string factor(int depth)
    {
        // Few names per formula: dense references would make every line a long chain.
        const std::size_t kind = random_.below(depth > 0 ? 6 : 5);
        const char* sign = random_.percent(15) ? "-" : "";
        if (kind < 1)
            return concat(sign, name());
        if (kind < 5)
            return concat(sign, number());
        return concat(sign, "(", expression(depth - 1), ")");
    }

    std::string expression(int depth)
    {
        static const char operators[] = {'+', '-', '*', '/', '^'};
        std::string text = factor(depth);
        for (std::size_t terms = random_.below(4); terms > 0; --terms)
            text += concat(blanks(), operators[random_.below(5)], blanks(), factor(depth));
        return text;
    }

    std::string nested(std::size_t depth)
    {
        return concat(std::string(depth, '('), name(), std::string(depth, ')'));
    }

    // Any byte but a line feed and the letters.
    std::string junk(std::size_t length)
    {
        std::string text;
        while (text.size() < length) {
            const char byte = static_cast<char>(random_.below(256));
            if (byte != '\n' && !((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')))
                text += byte;
        }
        return text;
    }

    std::string withByte(std::string text, char byte)
    {
        text.insert(random_.below(text.size() + 1), 1, byte);
        return text;
    }

    std::string overLong()
    {
        std::string text = concat(name(), "=");
        const std::size_t length = 1048 + random_.below(random_.percent(10) ? 100000 : 4000);
        while (text.size() < length)
            text += "1+";
        return text;
    }

    std::size_t names_;
    Random random_;
};

void writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written <= 0) {
            std::perror("tarsk_soak: writing the session");
            std::exit(2);
        }
        done += static_cast<std::size_t>(written);
    }
}

void writeSession(tarskTest::ChildProgram& program, std::size_t lines, std::size_t names,
                  std::uint64_t seed)
{
    const int fd = program.input();
    SessionWriter writer(names, seed);
    std::string chunk;
    for (std::size_t i = 0; i < lines; ++i) {
        chunk += writer.line();
        chunk += '\n';
        if (chunk.size() > 64 * 1024) {
            writeAll(fd, chunk);
            chunk.clear();
        }
    }
    writeAll(fd, chunk);
    program.closeInput();
}

struct OutputCount {
    std::size_t bytes = 0;
    std::size_t emptyLines = 0;
};

OutputCount countOutput(int fd)
{
    OutputCount count;
    std::vector<char> buffer(64 * 1024);
    char previous = '\0';
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got; ++i) {
            count.emptyLines += buffer[i] == '\n' && previous == '\n';
            previous = buffer[i];
        }
        count.bytes += static_cast<std::size_t>(got);
    }
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: tarsk_soak PROGRAM LINES [NAMES [SEED]]\n");
        return 2;
    }
    const char* program = argv[1];
    const std::size_t lines = std::strtoull(argv[2], nullptr, 10);
    const std::size_t names = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 300;
    const std::uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1;

    tarskTest::ProgramSetup setup;
    setup.program = program;
    setup.feedInput = true;
    setup.readOutput = true;
    tarskTest::ChildProgram child(setup);
    std::thread writer(writeSession, std::ref(child), lines, names, seed);
    const OutputCount count = countOutput(child.output());
    writer.join();
    const tarskTest::ProgramRun run = child.wait();

    std::printf("soak: %zu lines over %zu names, %zu bytes of output, peak memory %ld KiB\n",
                lines, names, count.bytes, run.peakMemoryKiB);
    bool passed = true;
    if (run.exitStatus != 0) {
        std::printf("the program ended with status %d, signal %d\n", run.exitStatus, run.signal);
        passed = false;
    }
    if (!run.errors.empty()) {
        std::printf("standard error:\n%s", run.errors.c_str());
        passed = false;
    }
    if (count.emptyLines != lines + 1) {
        std::printf("%zu empty lines, expected one after the banner and one per line: %zu\n",
                    count.emptyLines, lines + 1);
        passed = false;
    }
    return passed ? 0 : 1;
}
