#include "numbers/exactDecimal.h"

#include "numbers/generalNotation.h"
#include "numbers/ieeeDouble.h"
#include "numbers/natural.h"

#include <algorithm>
#include <cstdint>

namespace tarsk {

namespace {

constexpr std::uint64_t fractionMask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t largestBits = 0x7fefffffffffffff;
constexpr std::uint64_t infinityBits = 0x7ff0000000000000;

// Room for every whole number formed here: a subnormal's significand times 5^1074
// (2,547 bits) in writing, and in reading a literal's kept digits (below 10^770, 2,558
// bits) against a midpoint within a factor of two of them, the powers of two of both
// sides cancelled.
using Whole = Natural<2624>;

// ---- Reading -----------------------------------------------------------------------

// A literal as digits * 10^exponent, digits from its first nonzero digit on, of which
// the first 19 are head. Counts of digits are as wide as any text in memory can be long.
struct Literal {
    std::int64_t digitCount = 0;
    std::uint64_t head = 0;
    std::int64_t exponent = 0;
};

// The exponent as written is taken no further than this: far beyond every length of
// digits in memory, whatever it is added to is still infinite or zero, and ten times it
// still fits an int64.
constexpr std::int64_t exponentCap = std::int64_t{1} << 59;

Literal parseLiteral(const char* cursor, const char* last)
{
    Literal literal;
    bool afterPoint = false;
    for (; cursor != last && *cursor != 'e' && *cursor != 'E'; ++cursor) {
        if (*cursor == '.') {
            afterPoint = true;
            continue;
        }
        const auto digit = static_cast<std::uint32_t>(*cursor - '0');
        literal.exponent -= afterPoint ? 1 : 0;
        if (digit == 0 && literal.digitCount == 0)
            continue;
        if (++literal.digitCount <= 19)
            literal.head = literal.head * 10 + digit;
    }
    if (cursor == last)
        return literal;
    ++cursor; // the exponent mark
    const bool negative = cursor != last && *cursor == '-';
    if (cursor != last && (*cursor == '+' || *cursor == '-'))
        ++cursor;
    std::int64_t written = 0;
    for (; cursor != last; ++cursor)
        written = std::min(written * 10 + (*cursor - '0'), exponentCap);
    literal.exponent += negative ? -written : written;
    return literal;
}

// Significant digits kept of a longer literal, the rest standing in as one digit 1 after
// them when any of them is not 0. A midpoint between two doubles has at most 768
// significant digits, so it lies on the grid of the last kept digit, or far below the
// literal: the literal and the kept digits with that 1 lie on the same side of it, and
// are equal to it only together.
constexpr int keptDigits = 769;

// The literal's digits as a whole number, the exponent of its last digit with them.
struct Digits {
    Whole whole;
    int exponent;
};

// The significant digits of the literal at cursor, as many as keptDigits says, in
// groups of up to nine: what the rounding is decided on where the estimate does not do.
Digits digitsOf(const char* cursor, const char* last, const Literal& literal)
{
    Whole whole(0);
    int taken = 0;
    std::uint32_t group = 0;
    std::uint32_t scale = 1;
    bool droppedNonzero = false;
    for (; cursor != last && *cursor != 'e' && *cursor != 'E' && !droppedNonzero; ++cursor) {
        const auto digit = static_cast<std::uint32_t>(*cursor - '0');
        if (*cursor == '.' || (digit == 0 && taken == 0))
            continue;
        if (taken == keptDigits) {
            droppedNonzero = digit != 0;
            continue;
        }
        ++taken;
        group = group * 10 + digit;
        scale *= 10;
        if (scale == 1000000000) {
            whole.multiplyAdd(scale, group);
            group = 0;
            scale = 1;
        }
    }
    if (droppedNonzero) {
        group = group * 10 + 1;
        scale *= 10;
    }
    if (scale > 1)
        whole.multiplyAdd(scale, group);
    // The literal lies in [10^(magnitude - 1), 10^magnitude), which the caller bounds.
    const auto magnitude = static_cast<int>(literal.digitCount + literal.exponent);
    return {whole, magnitude - taken - (droppedNonzero ? 1 : 0)};
}

// head * 10^exponent in steps by exact powers of ten, each rounding once: within a few
// units in the last place of the literal's value, or infinite near the top of the range.
double estimate(std::uint64_t head, int exponent)
{
    static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double value = static_cast<double>(head);
    for (; exponent > 22; exponent -= 22)
        value *= powers[22];
    for (; exponent < -22; exponent += 22)
        value /= powers[22];
    return exponent >= 0 ? value * powers[exponent] : value / powers[-exponent];
}

// The sign of digits * 10^exponent - m, m the midpoint between the finite double with
// these bits and the next double up: (2s + 1) * 2^(q - 1) for the double s * 2^q, s its
// significand. 10^exponent is 5^exponent 2^exponent, and the powers of two of the two
// sides cancel down to one side's.
int compareWithMidpoint(const Whole& digits, int exponent, std::uint64_t bits)
{
    const std::uint64_t field = bits >> 52;
    const std::uint64_t significand =
        field == 0 ? bits : (bits & fractionMask) | (std::uint64_t{1} << 52);
    const int half = (field == 0 ? -1074 : static_cast<int>(field) - 1075) - 1;
    Whole text = digits;
    Whole midpoint(2 * significand + 1);
    if (exponent >= 0)
        text.multiplyByPower(5, exponent);
    else
        midpoint.multiplyByPower(5, -exponent);
    if (half >= exponent)
        midpoint.shiftLeft(half - exponent);
    else
        text.shiftLeft(exponent - half);
    return compare(text, midpoint);
}

// The bits of the double nearest to digits * 10^exponent, ties to even, found by
// stepping from the estimate to the neighbour on the literal's side of a midpoint until
// neither midpoint around the candidate is passed. The steps go one way only.
std::uint64_t nearestBits(const Whole& digits, int exponent, double guess)
{
    std::uint64_t bits = std::min(bitsOf(guess), largestBits);
    while (bits != infinityBits) {
        const bool odd = (bits & 1) != 0;
        const int above = compareWithMidpoint(digits, exponent, bits);
        if (above > 0 || (above == 0 && odd)) {
            ++bits;
            continue;
        }
        if (bits == 0)
            break;
        const int below = compareWithMidpoint(digits, exponent, bits - 1);
        if (below > 0 || (below == 0 && !odd))
            break;
        --bits;
    }
    return bits;
}

// ---- Writing -----------------------------------------------------------------------

// Writes text, a literal word, at out.
char* writeWord(char* out, const char* text)
{
    while (*text != '\0')
        *out++ = *text++;
    return out;
}

// Every decimal digit of 2,560 bits, in whole groups of nine.
constexpr int digitRoom = 783;

} // namespace

double readDecimalExactly(const char* first, const char* last)
{
    const Literal literal = parseLiteral(first, last);
    if (literal.digitCount == 0)
        return 0.0;
    // The literal lies in [10^(magnitude - 1), 10^magnitude).
    const std::int64_t magnitude = literal.digitCount + literal.exponent;
    if (magnitude > 310)
        return fromBits(infinityBits);
    if (magnitude < -323)
        return 0.0;
    const int headCount = static_cast<int>(std::min<std::int64_t>(literal.digitCount, 19));
    const int headExponent = static_cast<int>(magnitude) - headCount;
    // Where the literal and its power of ten are both doubles, one operation rounds it.
    if (roundsOnce && literal.digitCount <= 19 && literal.head <= std::uint64_t{1} << 53
        && headExponent >= -22 && headExponent <= 22)
        return estimate(literal.head, headExponent);
    const Digits digits = digitsOf(first, last, literal);
    return fromBits(nearestBits(digits.whole, digits.exponent, estimate(literal.head, headExponent)));
}

char* writeDecimalExactly(char* out, double value, int precision)
{
    precision = std::clamp(precision, 1, 17);
    std::uint64_t bits = bitsOf(value);
    if (bits >> 63 != 0)
        *out++ = '-';
    bits &= ~(std::uint64_t{1} << 63);
    const std::uint64_t field = bits >> 52;
    if (field == 0x7ff)
        return writeWord(out, (bits & fractionMask) != 0 ? "nan" : "inf");
    if (bits == 0)
        return writeWord(out, "0");
    const std::uint64_t significand =
        field == 0 ? bits : (bits & fractionMask) | (std::uint64_t{1} << 52);
    const int q = field == 0 ? -1074 : static_cast<int>(field) - 1075;
    // value = whole * 10^scale exactly: s * 2^q = s * 5^-q * 10^q for a negative q.
    Whole whole(significand);
    int scale = 0;
    if (q >= 0) {
        whole.shiftLeft(q);
    } else {
        whole.multiplyByPower(5, -q);
        scale = q;
    }
    char digits[digitRoom];
    char* const end = digits + digitRoom;
    char* first = end;
    while (!whole.isZero()) {
        std::uint32_t group = whole.divide(1000000000);
        for (int i = 0; i < 9; ++i, group /= 10)
            *--first = static_cast<char>('0' + group % 10);
    }
    while (*first == '0')
        ++first;
    const int all = static_cast<int>(end - first);
    int exponent = all - 1 + scale;
    // Rounded to precision digits, ties to even, on the exact digits.
    if (all > precision) {
        const char next = first[precision];
        const bool beyond = std::any_of(first + precision + 1, end, [](char c) { return c != '0'; });
        if (next > '5' || (next == '5' && (beyond || (first[precision - 1] - '0') % 2 != 0))) {
            int i = precision - 1;
            for (; i >= 0 && first[i] == '9'; --i)
                first[i] = '0';
            if (i >= 0) {
                ++first[i];
            } else {
                first[0] = '1';
                ++exponent;
            }
        }
    }
    int count = std::min(all, precision);
    while (count > 1 && first[count - 1] == '0')
        --count;
    return writeGeneral(out, first, count, exponent, precision);
}

} // namespace tarsk
