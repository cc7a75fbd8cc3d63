#include "bench/workloads.h"

#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace tarsk::bench {

namespace {

// The engine's sequence is fixed by the standard; the distributions are not, so values
// are taken from it by remainder.
class Draw {
public:
    explicit Draw(std::uint32_t seed) : engine_(seed) {}

    // A whole number from 0 to bound - 1.
    long below(long bound)
    {
        // bound must be at least 1, since a remainder by zero is undefined, and must fit in 32
        // bits, since the cast drops the rest.
        return static_cast<long>(engine_() % static_cast<std::uint32_t>(bound));
    }

    // A number from 1.000 to 99.999 in thousandths.
    long decimal() { return 1000 + below(99000); }

private:
    std::mt19937 engine_;
};

// A number in thousandths as text with three decimals.
struct Decimal {
    explicit Decimal(long thousandths)
    {
        // Takes numbers that are not negative, since the remainder would carry a sign of its own.
        // 7244 gives 7 and 244, so "7.244"; the padding turns 15085 into "15.085".
        std::snprintf(text, sizeof text, "%ld.%03ld", thousandths / 1000, thousandths % 1000);
    }
    char text[32]; // room for any long, as the compiler checks
};

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File create(const std::string& path)
{
    // unique_ptr does not call its deleter on null, so a failed open can be tested and thrown
    // without an fclose.
    File file(std::fopen(path.c_str(), "w"), &std::fclose);
    if (!file)
        throw std::runtime_error("cannot write " + path);
    return file;
}

// One expression line in one of four shapes. The numbers are drawn in a fixed order
// before anything is printed: the order in which arguments are evaluated is not.
void writeExpression(std::FILE* out, Draw& draw, long shape)
{
    // All nine numbers are drawn for every shape, even those a shape leaves out, so line i always
    // starts at draw 9*i whatever the shapes before it used.
    const Decimal a(draw.decimal()), b(draw.decimal()), c(draw.decimal());
    const Decimal d(draw.decimal()), e(draw.decimal()), f(draw.decimal());
    const long divisor = 2 + draw.below(8);
    const long exponent = 2 + draw.below(2);
    const long addend = 1 + draw.below(99);
    // No shape can divide by zero: the literals are at least 1.000, divisor is 2 to 9, and the sum
    // under the stroke in shape 2 is at least 2.
    switch (shape % 4) {
    case 0:
        std::fprintf(out, "%s*(%s+%s)/%ld-%s^%ld+%ld\n", a.text, b.text, c.text, divisor, d.text,
                     exponent, addend);
        break;
    case 1:
        std::fprintf(out, "(%s-%s)*(%s+%s)/%s+%s^%ld\n", a.text, b.text, c.text, d.text, e.text,
                     f.text, exponent);
        break;
    case 2:
        std::fprintf(out, "%s/(%s+%s*%s)-(%s-%s)^2\n", a.text, b.text, c.text, d.text, e.text,
                     f.text);
        break;
    default:
        std::fprintf(out, "(%s+%s)*(%s-%s)*%s/%s\n", a.text, b.text, c.text, d.text, e.text,
                     f.text);
        break;
    }
}

} // namespace

Script writeExpressions(const std::string& path, long lines)
{
    const File file = create(path);
    Draw draw(1);
    for (long i = 0; i < lines; ++i)
        writeExpression(file.get(), draw, i);
    return {path, lines};
}

Script writeLongLiterals(const std::string& path, long lines)
{
    const File file = create(path);
    Draw draw(5);
    const char operators[] = "+-*/";
    for (long i = 0; i < lines; ++i) {
        for (int term = 0; term < 3; ++term) {
            const long digits = 17 + draw.below(9);
            const long point = 1 + draw.below(digits - 1);
            std::string literal;
            for (long place = 0; place < digits; ++place) {
                literal += static_cast<char>('0' + (place == 0 ? 1 + draw.below(9) : draw.below(10)));
                if (place + 1 == point)
                    literal += '.';
            }
            if (term > 0)
                std::fputc(operators[draw.below(4)], file.get());
            std::fputs(literal.c_str(), file.get());
        }
        std::fputc('\n', file.get());
    }
    return {path, lines};
}

// count must be at least 1, because the v0 line is written whatever it is.
Script writeChain(const std::string& path, long count)
{
    const File file = create(path);
    std::fputs("v0=1\n", file.get());
    for (long i = 1; i < count; ++i)
        std::fprintf(file.get(), "v%ld=v%ld+1\n", i, i - 1);
    return {path, count};
}

Script writeRandomReads(const std::string& path, long count)
{
    const File file = create(path);
    Draw draw(3);
    std::fputs("r0=1\nr1=2\n", file.get());
    for (long i = 2; i < count; ++i) {
        // A draw below i names only variables that earlier lines have assigned. Both draws may hit
        // the same one, and as a mean of two earlier values each result stays between 1 and 2.
        const long first = draw.below(i);
        const long second = draw.below(i);
        std::fprintf(file.get(), "r%ld=(r%ld+r%ld)/2\n", i, first, second);
    }
    return {path, count};
}

Script writeSheet(const std::string& path, long formulas, long assignments)
{
    constexpr long inputs = 10;
    const File file = create(path);
    Draw draw(4);
    for (long i = 0; i < inputs; ++i)
        std::fprintf(file.get(), "x%ld=%ld\n", i, i + 1);
    for (long i = 0; i < formulas; ++i) {
        const long first = draw.below(inputs);
        // Steps 1 to 9 places on from first, round the ten inputs, so the two always differ: first
        // 7 and a draw of 4 give (7+1+4)%10 = 2.
        const long second = (first + 1 + draw.below(inputs - 1)) % inputs;
        const long factor = 2 + draw.below(8);
        const long divisor = 2 + draw.below(8);
        std::fprintf(file.get(), "s%ld=x%ld*%ld+x%ld/%ld\n", i, first, factor, second, divisor);
    }
    for (long i = 0; i < assignments; ++i) {
        const long input = draw.below(inputs);
        // The temporary Decimal lives until the end of the whole statement, so its text is still
        // there while fprintf reads it.
        std::fprintf(file.get(), "x%ld=%s\n", input, Decimal(draw.decimal()).text);
    }
    return {path, inputs + formulas + assignments};
}

Script writeFanOut(const std::string& path, long count, bool descending)
{
    const File file = create(path);
    // Seven padded digits make the order of the names as text that of their numbers, up to ten
    // million formulas. With count 3, descending writes f0000002, f0000001, f0000000.
    for (long i = 0; i < count; ++i)
        std::fprintf(file.get(), "f%07ld=x\n", descending ? count - 1 - i : i);
    return {path, count};
}

Script writeFanOutPasses(const std::string& path, long readers, long changes)
{
    const File file = create(path);
    std::fputs("x=1\n", file.get());
    for (long i = 0; i < readers; ++i)
        std::fprintf(file.get(), "f%07ld=x\n", i);
    for (long i = 0; i < changes; ++i)
        std::fprintf(file.get(), "x=%ld\n", i + 2);
    return {path, 1 + readers + changes};
}

Script writeLongFormulas(const std::string& path, long count, bool changeInput)
{
    constexpr std::size_t longest = 1047;
    const File file = create(path);
    std::fputs("x=1\n", file.get());
    for (long i = 0; i < count; ++i) {
        char head[32];
        std::snprintf(head, sizeof head, "g%06ld=x", i);
        std::string line = head;
        while (line.size() + 2 <= longest)
            line += "+1";
        // Fills the odd byte that steps of two can leave. "g000000=x" has 9 characters and 519
        // times "+1" reaches 1047 exactly; a seven-digit number starts at 10, stops at 1046, and
        // the added zero turns the last "+1" into "+10". The line end comes on top of this length.
        line.resize(longest, '0');
        line += '\n';
        std::fputs(line.c_str(), file.get());
    }
    if (changeInput)
        std::fputs("x=2\n", file.get());
    return {path, 1 + count + (changeInput ? 1 : 0)};
}

Script writeOneLine(const std::string& path)
{
    const File file = create(path);
    // The same seed and shape as the first line of writeExpressions, so both scripts begin with
    // the same expression.
    Draw draw(1);
    writeExpression(file.get(), draw, 0);
    return {path, 1};
}

Script writeDiagnostics(const std::string& path, long tableSize, long lines, long listingEvery)
{
    const File file = create(path);
    std::FILE* out = file.get();
    for (long i = 0; i < tableSize; ++i)
        std::fprintf(out, "t%ld=%ld.5\n", i, i);
    long listings = 0;
    for (long i = 0; i < lines; ++i) {
        switch (i % 10) {
        case 0: std::fputs("3 4\n", out); break;             // end of input expected
        case 1: std::fputs("(1+2*3\n", out); break;          // closing ')' missing
        case 2: std::fputs("1e+\n", out); break;             // exponent without digits
        case 3: std::fputs("2*.\n", out); break;             // number without digits
        case 4: std::fputs("7*\n", out); break;              // identifier, number or '(' expected
        // The name carries i, so each of these lines reads a name that no line before it has used:
        // u5, u15, u25.
        case 5: std::fprintf(out, "u%ld+1\n", i); break;     // not defined (set to 0.0)
        case 6: std::fputs("(-4)^-0.5\n", out); break;       // sqrt of negative value illegal
        case 7: std::fputs("w=1/0\n", out); break;           // floating point overflow
        case 8: std::fputs("w=0/0\n", out); break;           // result is not a number
        default: std::fputs("w=-1/0\n", out); break;         // floating point underflow
        }
        // listingEvery must not be zero. Counting from i + 1 puts a listing after each full group
        // only: 25 lines with listingEvery 10 get two, after the 10th and the 20th.
        if ((i + 1) % listingEvery == 0) {
            std::fputs("!\n", out);
            ++listings;
        }
    }
    return {path, tableSize + lines + listings};
}

} // namespace tarsk::bench
