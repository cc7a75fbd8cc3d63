// Reading lines: up to 1047 characters, a longer line reported and skipped to its line
// feed, the last line with or without a line feed. Every case runs over memory and over
// a file, whose reads come in chunks, so lines also cross the chunk boundaries.
#include "console/descriptorInput.h"
#include "language/lineInput.h"
#include "language/textOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>
#include <unistd.h>

namespace tarsk {
namespace {

using Result = LineInput::Result;

struct Read {
    Result result;
    std::string text;
    bool operator==(const Read&) const = default;
};

void PrintTo(const Read& read, std::ostream* os)
{
    const char* names[] = {"line", "tooLong", "end", "error"};
    *os << names[static_cast<int>(read.result)] << " of " << read.text.size() << " chars \""
        << read.text.substr(0, 20) << "\"";
}

std::vector<Read> readAll(LineInput& input)
{
    std::vector<Read> reads;
    LineBuffer buffer;
    for (;;) {
        const Result result = input.next(buffer);
        reads.push_back({result, result == Result::end ? "" : std::string(buffer)});
        if (result == Result::end || result == Result::error || reads.size() > 10)
            return reads;
    }
}

std::vector<Read> readFromFile(const std::string& data)
{
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite(data.data(), 1, data.size(), file), data.size());
    std::fflush(file);
    std::rewind(file);
    StringOutput flushed;
    LineInput input(descriptorChunks(::fileno(file), flushed));
    std::vector<Read> reads = readAll(input);
    EXPECT_EQ(input.failure(), 0);
    std::fclose(file);
    return reads;
}

TEST(LineInput, SplitsLinesAndSkipsTooLongOnes)
{
    const std::string max(1047, 'x');
    const std::string over(1048, 'x');
    const std::string z(1047, 'z');
    const Read end{Result::end, ""};
    struct Case {
        const char* name;
        std::string data;
        std::vector<Read> reads;
    };
    const Case cases[] = {
        {"no input", "", {end}},
        {"an empty line", "\n", {{Result::line, ""}, end}},
        {"two lines, the last without a line feed", "a\nb", {{Result::line, "a"}, {Result::line, "b"}, end}},
        {"an empty last line", "a\n\n", {{Result::line, "a"}, {Result::line, ""}, end}},
        {"a carriage return is kept", "1\r\n", {{Result::line, "1\r"}, end}},
        {"a NUL ends the text", std::string("a\0b\nc\n", 6), {{Result::line, "a"}, {Result::line, "c"}, end}},
        {"1047 characters", max + "\ny\n", {{Result::line, max}, {Result::line, "y"}, end}},
        {"1047 characters, no line feed", max, {{Result::line, max}, end}},
        {"1048 characters", over + "\ny\n", {{Result::tooLong, max}, {Result::line, "y"}, end}},
        {"1048 characters, no line feed", over, {{Result::tooLong, max}, end}},
        {"1047 characters and a carriage return", max + "\r\ny\n", {{Result::tooLong, max}, {Result::line, "y"}, end}},
        {"a too long line, then an empty one", over + "\n\n", {{Result::tooLong, max}, {Result::line, ""}, end}},
        {"a too long line over several chunks", std::string(200000, '1') + "\n2+2\n",
         {{Result::tooLong, std::string(1047, '1')}, {Result::line, "2+2"}, end}},
        {"a line across the chunk boundary", std::string(65000, 'x') + "\n" + z + "\n",
         {{Result::tooLong, max}, {Result::line, z}, end}},
        {"a line feed opening the next chunk", std::string(64488, 'x') + "\n" + z + "\nq",
         {{Result::tooLong, max}, {Result::line, z}, {Result::line, "q"}, end}},
        {"a too long line ending at the chunk boundary", std::string(65536, 'x') + "\nq\n",
         {{Result::tooLong, max}, {Result::line, "q"}, end}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineInput memory(c.data);
        EXPECT_EQ(readAll(memory), c.reads) << "from memory";
        EXPECT_EQ(readFromFile(c.data), c.reads) << "from a file";
    }
}

} // namespace
} // namespace tarsk
