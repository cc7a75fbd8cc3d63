#include "numbers/quickDecimal.h"

#include "numbers/generalNotation.h"
#include "numbers/ieeeDouble.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace tarsk {

namespace {

constexpr std::uint64_t fractionMask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t hiddenBit = std::uint64_t{1} << 52;

// The largest power of five below 2^64 is 5^27.
constexpr int largestPowerOfFive = 27;

constexpr std::array<std::uint64_t, largestPowerOfFive + 1> powersOfFive = [] {
    std::array<std::uint64_t, largestPowerOfFive + 1> powers{};
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 5;
    return powers;
}();

std::uint64_t powerOfTen(int exponent)
{
    return powersOfFive[static_cast<std::size_t>(exponent)] << exponent;
}

// ---- Reading -----------------------------------------------------------------------

bool isDigit(char c)
{
    return static_cast<unsigned char>(c - '0') < 10;
}

// The eight bytes at text as a whole number, the first byte the lowest.
std::uint64_t eightBytes(const char* text)
{
    std::uint64_t bytes;
    std::memcpy(&bytes, text, sizeof bytes);
    if constexpr (std::endian::native == std::endian::big)
        bytes = __builtin_bswap64(bytes);
    return bytes;
}

// True when the eight bytes are all digits.
bool eightDigits(std::uint64_t bytes)
{
    constexpr std::uint64_t high = 0xf0f0f0f0f0f0f0f0;
    constexpr std::uint64_t zeros = 0x3030303030303030;
    return (bytes & high) == zeros && ((bytes + 0x0606060606060606) & high) == zeros;
}

// The value of eight digits, the first the most significant: pairs, then groups of four,
// then the whole, each step one multiply.
std::uint64_t valueOfEight(std::uint64_t bytes)
{
    bytes -= 0x3030303030303030;
    bytes = bytes * 10 + (bytes >> 8);
    constexpr std::uint64_t pairs = 0x000000ff000000ff;
    return ((bytes & pairs) * (100 + (std::uint64_t{1000000} << 32)) +
            ((bytes >> 16) & pairs) * (1 + (std::uint64_t{10000} << 32))) >> 32;
}

// The first 19 significant digits of a literal as one whole number and the power of ten
// it is worth; dropped tells whether a nonzero digit came after them.
struct Head {
    std::uint64_t digits = 0;
    int exponent = 0;
    int count = 0;
    bool dropped = false;

    // Takes the digits from cursor on, each worth a tenth of the one before it, the last
    // worth 10^(exponent + shift) where shift is 0 before the point and -1 after it. The
    // loops work on locals: members updated in place went through memory at every digit.
    const char* take(const char* cursor, const char* last, int shift)
    {
        std::uint64_t taken = digits;
        int places = exponent;
        int counted = count;
        bool lost = dropped;
        if (counted == 0) {
            for (; cursor != last && *cursor == '0'; ++cursor)
                places += shift;
        }
        for (; counted <= 11 && last - cursor >= 8; cursor += 8, counted += 8) {
            const std::uint64_t bytes = eightBytes(cursor);
            if (!eightDigits(bytes))
                break;
            taken = taken * 100000000 + valueOfEight(bytes);
            places += 8 * shift;
        }
        for (; cursor != last && isDigit(*cursor); ++cursor) {
            const auto digit = static_cast<std::uint64_t>(*cursor - '0');
            if (counted < 19) {
                taken = taken * 10 + digit;
                ++counted;
                places += shift;
            } else {
                places += shift + 1;
                lost = lost || digit != 0;
            }
        }
        digits = taken;
        exponent = places;
        count = counted;
        dropped = lost;
        return cursor;
    }
};

// An exponent this large in magnitude makes every literal of 63 characters infinite or
// zero; capping it keeps the sum from overflowing.
constexpr int exponentCap = 100000;

Head readHead(const char* cursor, const char* last)
{
    Head head;
    cursor = head.take(cursor, last, 0);
    if (cursor != last && *cursor == '.')
        cursor = head.take(cursor + 1, last, -1);
    if (cursor == last)
        return head;
    ++cursor; // the exponent mark
    const bool negative = *cursor == '-';
    cursor += *cursor == '+' || *cursor == '-' ? 1 : 0;
    int written = 0;
    for (; cursor != last; ++cursor)
        written = std::min(written * 10 + (*cursor - '0'), exponentCap);
    head.exponent += negative ? -written : written;
    return head;
}

// Both the whole number and its power of ten are doubles: one operation rounds.
bool withinOneOperation(std::uint64_t digits, int exponent)
{
    return roundsOnce && digits <= std::uint64_t{1} << 53 && exponent >= -22 && exponent <= 22;
}

// The powers of ten that are doubles.
constexpr double exactPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

double inOneOperation(std::uint64_t digits, int exponent)
{
    const auto value = static_cast<double>(digits);
    return exponent >= 0 ? value * exactPowers[exponent] : value / exactPowers[-exponent];
}

// The most digits a whole number of 64 bits holds, whatever they are.
constexpr long maxDigits = 19;

// Takes the digits from cursor on into taken, up to a byte that is not a digit; past 19
// digits the sum wraps harmlessly, as the caller counts them.
const char* takeDigits(const char* cursor, std::uint64_t& taken)
{
    std::uint64_t value = taken;
    for (; isDigit(*cursor); ++cursor)
        value = value * 10 + static_cast<std::uint64_t>(*cursor - '0');
    taken = value;
    return cursor;
}

#ifdef __SIZEOF_INT128__

using Wide = unsigned __int128;

#ifdef TARSK_DECIMAL_WITHOUT_DIVISION
// The page's build leaves out the divisions of 128 bits, and the code they bring: values
// from 10^precision up are written the other way. Reading divides nothing.
constexpr bool divides = false;
#else
constexpr bool divides = true;
#endif

// The powers of five from 5^-27 to 5^55, each as its first 128 bits, the leading one at
// the top: 5^q itself moved up for q >= 0 (it fits 128 bits up to 5^55), and for q < 0
// the quotient 2^(b + 127) / 5^-q, rounded up, where 2^b is the least power of two above
// 5^-q.
constexpr int leastTablePower = -27;
constexpr int greatestTablePower = 55;

struct Power128 {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
};

constexpr std::array<Power128, greatestTablePower - leastTablePower + 1> powerTable = [] {
    std::array<Power128, greatestTablePower - leastTablePower + 1> table{};
    for (int q = leastTablePower; q <= greatestTablePower; ++q) {
        Wide value = 0;
        if (q >= 0) {
            value = 1;
            for (int i = 0; i < q; ++i)
                value *= 5;
            while ((value >> 127) == 0)
                value <<= 1;
        } else {
            const std::uint64_t divisor = powersOfFive[static_cast<std::size_t>(-q)];
            const int b = 64 - std::countl_zero(divisor);
            // 2^(b + 127) / divisor by long division, one bit at a time.
            std::uint64_t rest = 0;
            for (int bit = b + 127; bit >= 0; --bit) {
                const bool one = bit == b + 127;
                const Wide widened = (Wide{rest} << 1) | (one ? 1 : 0);
                value <<= 1;
                if (widened >= divisor) {
                    rest = static_cast<std::uint64_t>(widened - divisor);
                    value |= 1;
                } else {
                    rest = static_cast<std::uint64_t>(widened);
                }
            }
            value += 1;
        }
        table[static_cast<std::size_t>(q - leastTablePower)] = {
            static_cast<std::uint64_t>(value >> 64), static_cast<std::uint64_t>(value)};
    }
    return table;
}();

// Stores at value the double nearest to digits * 10^exponent, digits not 0, and returns
// true; false where exponent lies beyond the table or the product cannot decide. The
// product of the digits, moved up to their leading one, with the 128 bits of 5^exponent
// gives the double's 53 bits and two more, with an error below one unit of the lower 64
// bits of the product; where those bits could carry, the rounding cannot be told apart
// and the literal is left to the other conversions. A tie is exact only where 5^exponent
// is whole and below 2^64 over the digits (exponent from -4 to 23). Where next is
// given, it tells whether digits + 1 is sure to give the same double: one more unit of
// the digits adds at most 2^lead + 1 units of the product's upper 64 bits, which changes
// no bit kept where the bits below them stay that far below a carry, and no tie was
// broken to the even side.
bool inWholeNumbers(std::uint64_t digits, int exponent, double& value, bool* next = nullptr)
{
    if (exponent < leastTablePower || exponent > greatestTablePower)
        return false;
    const int lead = std::countl_zero(digits);
    const std::uint64_t w = digits << lead;
    const Power128 power = powerTable[static_cast<std::size_t>(exponent - leastTablePower)];
    const Wide first = Wide{w} * power.high;
    auto high = static_cast<std::uint64_t>(first >> 64);
    auto low = static_cast<std::uint64_t>(first);
    // Below the 55 bits kept, all ones: the lower half of the power may carry into them.
    constexpr std::uint64_t belowKept = ~std::uint64_t{0} >> 55;
    if ((high & belowKept) == belowKept) {
        const auto second = static_cast<std::uint64_t>((Wide{w} * power.low) >> 64);
        low += second;
        high += low < second ? 1 : 0;
        if (low == ~std::uint64_t{0})
            return false;
    }
    const int upper = static_cast<int>(high >> 63);
    const int shift = upper + 64 - 52 - 3;
    std::uint64_t mantissa = high >> shift;
    // floor(exponent * log2(10)) + 63, and the leading one's place.
    int power2 = ((217706 * exponent) >> 16) + 63 + upper - lead + 1023;
    const bool tie = low <= 1 && exponent >= -4 && exponent <= 23 && (mantissa & 3) == 1 &&
                     (mantissa << shift) == high;
    if (tie)
        mantissa &= ~std::uint64_t{1}; // exactly halfway: to the even one below
    if (next != nullptr) {
        const std::uint64_t below = (std::uint64_t{1} << shift) - 1;
        *next = !tie && lead < 32 && (high & below) + (std::uint64_t{1} << lead) + 2 <= below;
    }
    mantissa += mantissa & 1;
    mantissa >>= 1;
    if (mantissa >= hiddenBit << 1) {
        mantissa = hiddenBit;
        ++power2;
    }
    if (power2 <= 0 || power2 >= 0x7ff)
        return false;
    value = fromBits(static_cast<std::uint64_t>(power2) << 52 | (mantissa & fractionMask));
    return true;
}

#else

bool inWholeNumbers(std::uint64_t, int, double&, bool* = nullptr)
{
    return false;
}

#endif

bool convert(std::uint64_t digits, int exponent, double& value)
{
    if (withinOneOperation(digits, exponent)) {
        value = inOneOperation(digits, exponent);
        return true;
    }
    return inWholeNumbers(digits, exponent, value);
}

// ---- Writing -----------------------------------------------------------------------

// floor(x * 10^k) for a double x, and where the rest lies: its sign against one half,
// and whether it is zero.
struct Scaled {
    std::uint64_t whole = 0;
    int againstHalf = -1;
    bool exact = true;
};

#ifdef __SIZEOF_INT128__

// 5^exponent, for an exponent up to twice the largest in the table.
Wide powerOfFive(int exponent)
{
    const int low = std::min(exponent, largestPowerOfFive);
    return Wide{powersOfFive[static_cast<std::size_t>(low)]} *
           powersOfFive[static_cast<std::size_t>(exponent - low)];
}

// Where rest lies against one half of divisor: -1 below, 0 on it, 1 above.
int againstHalfOf(Wide rest, Wide divisor)
{
    const Wide other = divisor - rest;
    return rest < other ? -1 : rest == other ? 0 : 1;
}

// significand * 2^q * 10^k, as the product significand * 5^k shifted by q + k, or the
// quotient of the significand by 5^-k, either shifted by q + k; false where that leaves
// 128 bits.
bool scale(std::uint64_t significand, int q, int k, Scaled& scaled)
{
    const int shift = q + k;
    if (k >= 0) {
        // 5^32 < 2^75, and the significand has at most 53 bits.
        if (k > 32)
            return false;
        const Wide product = Wide{significand} * powerOfFive(k);
        if (shift >= 0) {
            scaled.whole = static_cast<std::uint64_t>(product << shift);
            return true;
        }
        if (shift <= -128)
            return false;
        const Wide whole = product >> -shift;
        scaled.whole = static_cast<std::uint64_t>(whole);
        const Wide rest = product - (whole << -shift);
        scaled.againstHalf = againstHalfOf(rest, Wide{1} << -shift);
        scaled.exact = rest == 0;
        return true;
    }
    // 5^54 < 2^126; what is shifted stays below 2^127.
    if (!divides || -k > 2 * largestPowerOfFive || shift > 74)
        return false;
    const Wide power = powerOfFive(-k);
    if (shift < 0 && power >> (126 + shift) != 0)
        return false;
    const Wide numerator = shift >= 0 ? Wide{significand} << shift : Wide{significand};
    const Wide divisor = shift >= 0 ? power : power << -shift;
    const Wide whole = numerator / divisor;
    const Wide rest = numerator - whole * divisor;
    scaled.whole = static_cast<std::uint64_t>(whole);
    scaled.againstHalf = againstHalfOf(rest, divisor);
    scaled.exact = rest == 0;
    return true;
}

#else

bool scale(std::uint64_t, int, int, Scaled&)
{
    return false;
}

#endif

// scaled at one digit less: the digit dropped joins the rest.
void dropDigit(Scaled& scaled)
{
    const std::uint64_t digit = scaled.whole % 10;
    scaled.whole /= 10;
    scaled.againstHalf = digit < 5 ? -1 : digit > 5 || !scaled.exact ? 1 : 0;
    scaled.exact = scaled.exact && digit == 0;
}

// "00" to "99".
constexpr std::array<char, 200> digitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

void writePair(char* out, std::uint32_t pair)
{
    std::memcpy(out, &digitPairs[2 * pair], 2);
}

// Writes the eight digits of value, below 10^8, at out: four pairs, found from two
// halves that do not wait on each other.
[[gnu::always_inline]] inline void writeEight(char* out, std::uint32_t value)
{
    const std::uint32_t high = value / 10000;
    const std::uint32_t low = value % 10000;
    writePair(out, high / 100);
    writePair(out + 2, high % 100);
    writePair(out + 4, low / 100);
    writePair(out + 6, low % 100);
}

// Writes the count (at most 17) last digits of whole at out: the last eight apart from
// the others, which leaves each part within 32 bits; sixteen, as results have, as two
// groups of eight.
void writeDigits(char* out, int count, std::uint64_t whole)
{
    if (count == 16) {
        writeEight(out, static_cast<std::uint32_t>(whole / 100000000));
        writeEight(out + 8, static_cast<std::uint32_t>(whole % 100000000));
        return;
    }
    if (count > 8) {
        count -= 8;
        writeEight(out + count, static_cast<std::uint32_t>(whole % 100000000));
        whole /= 100000000;
    }
    auto rest = static_cast<std::uint32_t>(whole);
    for (; count >= 2; count -= 2, rest /= 100)
        writePair(out + count - 2, rest % 100);
    if (count == 1)
        out[0] = static_cast<char>('0' + rest % 10);
}

} // namespace

namespace {

// The double of a literal whose head is given and returns true; false where the head
// cannot decide. The literal lies between its head and the head one unit up: where both
// round to the same double, so does the literal.
bool convertHead(const Head& head, double& value)
{
    if (head.digits == 0) {
        value = 0.0;
        return true;
    }
    double low = 0.0;
    if (!head.dropped)
        return convert(head.digits, head.exponent, value);
    // A head with digits dropped has 19 digits, beyond one operation on doubles.
    bool alike = false;
    if (!inWholeNumbers(head.digits, head.exponent, low, &alike))
        return false;
    double high = 0.0;
    if (!alike && (!convert(head.digits + 1, head.exponent, high) || high != low))
        return false;
    value = low;
    return true;
}

// Copies the size bytes (at most 64) at in to out in moves of eight, four, two or one
// bytes, the last of them overlapping the one before, none outside either range: the
// pieces of a literal are too short for a call of memcpy to pay.
void copyPiece(char* out, const char* in, long size)
{
    if (size >= 8) {
        for (long done = 0; done + 8 < size; done += 8)
            std::memcpy(out + done, in + done, 8);
        std::memcpy(out + size - 8, in + size - 8, 8);
    } else if (size >= 4) {
        std::memcpy(out, in, 4);
        std::memcpy(out + size - 4, in + size - 4, 4);
    } else if (size >= 2) {
        std::memcpy(out, in, 2);
        std::memcpy(out + size - 2, in + size - 2, 2);
    } else if (size == 1) {
        out[0] = in[0];
    }
}

// The most digits a literal that headOfDigits reads may have.
constexpr long longestLiteral = 64;

// The head of a literal of count digits, more than 19 and at most longestLiteral, at
// first: whole digits, then places digits after a point. Its digits are gathered without
// the point, so that the 19 from the first nonzero one on are read eight at a time;
// false where fewer than 19 follow the leading zeros.
bool headOfDigits(const char* first, long count, long places, Head& head)
{
    char gathered[longestLiteral];
    const long whole = count - places;
    copyPiece(gathered, first, whole);
    copyPiece(gathered + whole, first + whole + 1, places);
    long lead = 0;
    while (lead < count && gathered[lead] == '0')
        ++lead;
    if (count - lead < maxDigits)
        return false;
    const char* const digits = gathered + lead;
    head.digits = (valueOfEight(eightBytes(digits)) * 100000000 + valueOfEight(eightBytes(digits + 8))) *
                      1000 +
                  static_cast<std::uint64_t>((digits[16] - '0') * 100 + (digits[17] - '0') * 10 +
                                             (digits[18] - '0'));
    head.exponent = static_cast<int>(whole - lead - maxDigits);
    const char* const end = gathered + count;
    head.dropped = std::any_of(digits + maxDigits, end, [](char c) { return c != '0'; });
    return true;
}

// readLiteralQuickly's literal [first, last) of count digits, places of them after a
// point, more than 15 (or any on a machine that rounds twice), whose whole number digits
// is exact up to 19 digits. Kept out of the way of the short literals.
[[gnu::noinline]] bool readLongLiteral(const char* first, const char* last, long count,
                                       long places, std::uint64_t digits, double& value)
{
    if (count <= maxDigits) {
        const Head head{digits, static_cast<int>(-places), 0, false};
        return convertHead(head, value);
    }
    Head head;
    if (count <= longestLiteral && headOfDigits(first, count, places, head))
        return convertHead(head, value);
    return readDecimalQuickly(first, last, value);
}

} // namespace

bool readDecimalQuickly(const char* first, const char* last, double& value)
{
    return convertHead(readHead(first, last), value);
}

const char* readLiteralQuickly(const char* first, double& value)
{
    std::uint64_t digits = 0;
    const char* cursor = takeDigits(first, digits);
    long count = cursor - first;
    long places = 0;
    if (*cursor == '.') {
        const char* const fraction = cursor + 1;
        cursor = takeDigits(fraction, digits);
        places = cursor - fraction;
        count += places;
    }
    if (count == 0 || *cursor == 'e' || *cursor == 'E')
        return nullptr;
    // Up to 15 digits, both the whole number and the power of ten are doubles.
    if (roundsOnce && count <= 15) {
        value = static_cast<double>(digits) / exactPowers[places];
        return cursor;
    }
    return readLongLiteral(first, cursor, count, places, digits, value) ? cursor : nullptr;
}

char* writeDecimalQuickly(char* out, double value, int precision)
{
    const std::uint64_t bits = bitsOf(value);
    const std::uint64_t field = bits >> 52 & 0x7ff;
    if (field == 0x7ff || (bits << 1) == 0 || precision < 1 || precision > 17)
        return nullptr;
    const std::uint64_t significand = field == 0 ? bits & fractionMask : (bits & fractionMask) | hiddenBit;
    const int q = field == 0 ? -1074 : static_cast<int>(field) - 1075;
    // value lies in [2^e2, 2^(e2 + 1)), so its decimal exponent is floor(e2 log10 2) or
    // one more.
    const int e2 = q + 63 - std::countl_zero(significand);
    int exponent = e2 * 78913 >> 18;
    Scaled scaled;
    if (!scale(significand, q, precision - 1 - exponent, scaled))
        return nullptr;
    const std::uint64_t limit = powerOfTen(precision);
    if (scaled.whole >= limit) {
        dropDigit(scaled);
        ++exponent;
    }
    if (scaled.againstHalf > 0 || (scaled.againstHalf == 0 && (scaled.whole & 1) != 0))
        ++scaled.whole;
    if (scaled.whole == limit) {
        scaled.whole /= 10;
        ++exponent;
    }
    char digits[17];
    writeDigits(digits, precision, scaled.whole);
    int count = precision;
    while (count > 1 && digits[count - 1] == '0')
        --count;
    if (bits >> 63 != 0)
        *out++ = '-';
    return writeGeneral(out, digits, count, exponent, precision);
}

} // namespace tarsk
