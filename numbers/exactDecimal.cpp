#include "numbers/exactDecimal.h"

#include "numbers/ieeeDouble.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace tarsk {

namespace {

constexpr std::uint64_t fractionMask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t largestBits = 0x7fefffffffffffff;
constexpr std::uint64_t infinityBits = 0x7ff0000000000000;

// A whole number of up to 2,560 bits, in 32-bit limbs from the least significant: room
// for the largest formed here, a subnormal's significand times 5^1074 (2,547 bits).
// Comparing a literal with a double takes at most 1,300. A limb beyond the room is
// dropped rather than written out of bounds.
class Natural {
public:
    explicit Natural(std::uint64_t value)
    {
        for (; value != 0; value >>= 32)
            push(static_cast<std::uint32_t>(value));
    }

    bool isZero() const { return size_ == 0; }

    // this = this * factor + addend
    void multiplyAdd(std::uint32_t factor, std::uint32_t addend = 0)
    {
        std::uint64_t carry = addend;
        for (int i = 0; i < size_; ++i) {
            carry += std::uint64_t{limbs_[i]} * factor;
            limbs_[i] = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        if (carry != 0)
            push(static_cast<std::uint32_t>(carry));
    }

    // this = this * base^exponent, in factors that each fit a limb
    void multiplyByPower(std::uint32_t base, int exponent)
    {
        while (exponent > 0) {
            std::uint32_t factor = 1;
            for (; exponent > 0 && factor <= UINT32_MAX / base; --exponent)
                factor *= base;
            multiplyAdd(factor);
        }
    }

    // this = this * 2^bits, the limbs moved from the top down so that none is read
    // after it has been written
    void shiftLeft(int bits)
    {
        const int limbShift = bits / 32;
        const int bitShift = bits % 32;
        for (int i = size_; i >= 0; --i) {
            const std::uint64_t high = i < size_ ? limbs_[i] : 0;
            const std::uint64_t low = i > 0 && bitShift != 0 ? limbs_[i - 1] >> (32 - bitShift) : 0;
            if (i + limbShift < capacity)
                limbs_[i + limbShift] = static_cast<std::uint32_t>(high << bitShift | low);
        }
        std::fill(limbs_, limbs_ + std::min(limbShift, capacity), 0u);
        size_ = std::min(size_ + limbShift + 1, capacity);
        trim();
    }

    // this = this / divisor; returns the remainder
    std::uint32_t divide(std::uint32_t divisor)
    {
        std::uint64_t rest = 0;
        for (int i = size_ - 1; i >= 0; --i) {
            rest = rest << 32 | limbs_[i];
            limbs_[i] = static_cast<std::uint32_t>(rest / divisor);
            rest %= divisor;
        }
        trim();
        return static_cast<std::uint32_t>(rest);
    }

    // -1, 0 or 1 as a is less than, equal to or greater than b
    friend int compare(const Natural& a, const Natural& b)
    {
        if (a.size_ != b.size_)
            return a.size_ < b.size_ ? -1 : 1;
        for (int i = a.size_ - 1; i >= 0; --i) {
            if (a.limbs_[i] != b.limbs_[i])
                return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        }
        return 0;
    }

private:
    static constexpr int capacity = 80;

    void push(std::uint32_t limb)
    {
        if (size_ < capacity)
            limbs_[size_++] = limb;
    }

    void trim()
    {
        while (size_ > 0 && limbs_[size_ - 1] == 0)
            --size_;
    }

    std::uint32_t limbs_[capacity] = {};
    int size_ = 0;
};

// ---- Reading -----------------------------------------------------------------------

// A literal as digits * 10^exponent, digits from its first nonzero digit on, of which
// the first 19 are head.
struct Literal {
    int digitCount = 0;
    std::uint64_t head = 0;
    int exponent = 0;
};

// Exponent digits beyond this change nothing: every literal whose exponent is larger in
// magnitude is infinite or zero.
constexpr int exponentCap = 100000;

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
    int written = 0;
    for (; cursor != last; ++cursor)
        written = std::min(written * 10 + (*cursor - '0'), exponentCap);
    literal.exponent += negative ? -written : written;
    return literal;
}

// All the digits of the literal at cursor, as one whole number: what the rounding is
// decided on where the estimate does not do.
Natural digitsOf(const char* cursor, const char* last)
{
    Natural digits(0);
    for (; cursor != last && *cursor != 'e' && *cursor != 'E'; ++cursor) {
        if (*cursor != '.')
            digits.multiplyAdd(10, static_cast<std::uint32_t>(*cursor - '0'));
    }
    return digits;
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
// significand.
int compareWithMidpoint(const Natural& digits, int exponent, std::uint64_t bits)
{
    const std::uint64_t field = bits >> 52;
    const std::uint64_t significand =
        field == 0 ? bits : (bits & fractionMask) | (std::uint64_t{1} << 52);
    const int half = (field == 0 ? -1074 : static_cast<int>(field) - 1075) - 1;
    Natural text = digits;
    Natural midpoint(2 * significand + 1);
    if (exponent >= 0)
        text.multiplyByPower(10, exponent);
    else
        midpoint.multiplyByPower(10, -exponent);
    if (half >= 0)
        midpoint.shiftLeft(half);
    else
        text.shiftLeft(-half);
    return compare(text, midpoint);
}

// The bits of the double nearest to digits * 10^exponent, ties to even, found by
// stepping from the estimate to the neighbour on the literal's side of a midpoint until
// neither midpoint around the candidate is passed. The steps go one way only.
std::uint64_t nearestBits(const Natural& digits, int exponent, double guess)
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

// Writes count significant digits, the first worth 10^exponent, as "%.*g" does with
// precision digits: scientific notation for an exponent below -4 or from precision on.
char* writeGeneral(char* out, const char* digits, int count, int exponent, int precision)
{
    if (exponent < -4 || exponent >= precision) {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            out = std::copy(digits + 1, digits + count, out);
        }
        *out++ = 'e';
        *out++ = exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(exponent);
        if (magnitude >= 100)
            *out++ = static_cast<char>('0' + magnitude / 100);
        *out++ = static_cast<char>('0' + magnitude / 10 % 10);
        *out++ = static_cast<char>('0' + magnitude % 10);
        return out;
    }
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, -exponent - 1, '0');
        return std::copy(digits, digits + count, out);
    }
    for (int i = 0; i <= exponent; ++i)
        *out++ = i < count ? digits[i] : '0';
    if (count > exponent + 1) {
        *out++ = '.';
        out = std::copy(digits + exponent + 1, digits + count, out);
    }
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
    const int magnitude = literal.digitCount + literal.exponent;
    if (magnitude > 310)
        return fromBits(infinityBits);
    if (magnitude < -323)
        return 0.0;
    const int headExponent = literal.exponent + std::max(literal.digitCount - 19, 0);
    // Where the literal and its power of ten are both doubles, one operation rounds it.
    if (roundsOnce && literal.digitCount <= 19 && literal.head <= std::uint64_t{1} << 53
        && headExponent >= -22 && headExponent <= 22)
        return estimate(literal.head, headExponent);
    return fromBits(nearestBits(digitsOf(first, last), literal.exponent,
                                estimate(literal.head, headExponent)));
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
    Natural whole(significand);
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
