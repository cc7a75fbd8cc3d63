// The whole-number type against the compiler's 128-bit integers, on random operands of
// every length up to 128 bits, so that carries, borrows and shifts across limbs and by
// whole limbs are all met; and a room too small, which keeps the low limbs.
#include "numbers/natural.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace tarsk {
namespace {

#ifdef __SIZEOF_INT128__

using Wide = unsigned __int128;
using Whole = Natural<256>;

Whole wholeOf(Wide value)
{
    Whole whole(static_cast<std::uint64_t>(value >> 64));
    whole.shiftLeft(64);
    whole.add(Whole(static_cast<std::uint64_t>(value)));
    return whole;
}

// The low 128 bits, and whether that is all of it.
Wide wideOf(const Whole& whole, bool& fits)
{
    fits = whole.bitLength() <= 128;
    return static_cast<Wide>(whole.bitsFrom(64)) << 64 | whole.bitsFrom(0);
}

int lengthOf(Wide value)
{
    int length = 0;
    for (; value != 0; value >>= 1)
        ++length;
    return length;
}

// operation applied to a copy of whole, out of line: followed into the test, where it
// cannot see that the limbs an operation reads are among those written, g++ 12 warns of
// the others (-Wmaybe-uninitialized), which the type leaves unset by design.
template <class Operation>
[[gnu::noinline]] Whole applied(Whole whole, Operation operation)
{
    operation(whole);
    return whole;
}

void expectEqual(const Whole& whole, Wide expected, const char* operation)
{
    bool fits = false;
    const Wide got = wideOf(whole, fits);
    EXPECT_TRUE(fits && got == expected) << operation;
}

class Operands {
public:
    // A number of 0 to 128 bits, its length uniform.
    Wide next()
    {
        const int length = static_cast<int>(random_() % 129);
        const Wide value = static_cast<Wide>(random_()) << 64 | random_();
        return length == 0 ? 0 : value >> (128 - length);
    }
    int below(int bound) { return static_cast<int>(random_() % static_cast<unsigned>(bound)); }
    std::uint32_t limb() { return static_cast<std::uint32_t>(random_()); }

private:
    std::mt19937_64 random_{27015};
};

TEST(Natural, AgreesWith128BitIntegers)
{
    Operands operands;
    for (int i = 0; i < 20000; ++i) {
        SCOPED_TRACE(i);
        const Wide a = operands.next();
        const Wide b = operands.next();
        const Wide high = a > b ? a : b;
        const Wide low = a > b ? b : a;
        const int bits = operands.below(129);
        const Wide below = bits == 128 ? a : a & ((Wide{1} << bits) - 1);
        // Products of two numbers of up to 64 bits.
        const Wide x = a >> 64;
        const Wide y = b >> 64;
        const std::uint32_t factor = operands.limb();
        const std::uint32_t addend = operands.limb();
        const std::uint32_t divisor = operands.limb() | 1;

        expectEqual(applied(wholeOf(a >> 1), [&](Whole& w) { w.add(wholeOf(b >> 1)); }),
                    (a >> 1) + (b >> 1), "add");
        expectEqual(applied(wholeOf(high), [&](Whole& w) { w.subtract(wholeOf(low)); }), high - low,
                    "subtract");
        expectEqual(applied(wholeOf(low), [&](Whole& w) { w.subtractFrom(wholeOf(high)); }), high - low,
                    "subtractFrom");
        expectEqual(applied(wholeOf(a), [&](Whole& w) { w.shiftRight(bits); }), bits == 128 ? 0 : a >> bits,
                    "shiftRight");
        expectEqual(applied(wholeOf(a), [&](Whole& w) { w.keepLow(bits); }), below, "keepLow");
        expectEqual(applied(wholeOf(a - below), [&](Whole& w) { w.shiftRight(bits); w.shiftLeft(bits); }),
                    a - below, "shiftLeft");
        expectEqual(applied(Whole(), [&](Whole& w) { w.setProduct(wholeOf(x), wholeOf(y), bits); }),
                    bits == 128 ? 0 : (x * y) >> bits, "setProduct");
        expectEqual(applied(wholeOf(x), [&](Whole& w) { w.multiplyWide(static_cast<std::uint64_t>(y)); }),
                    x * y, "multiplyWide");
        expectEqual(applied(wholeOf(x), [&](Whole& w) { w.multiplyAdd(factor, addend); }), x * factor + addend,
                    "multiplyAdd");
        std::uint32_t remainder = 0;
        expectEqual(applied(wholeOf(a), [&](Whole& w) { remainder = w.divide(divisor); }), a / divisor,
                    "divide");
        EXPECT_EQ(remainder, static_cast<std::uint32_t>(a % divisor));
        EXPECT_EQ(compare(wholeOf(a), wholeOf(b)), a < b ? -1 : a > b ? 1 : 0);
        EXPECT_EQ(wholeOf(a).bitLength(), lengthOf(a));
    }
}

#endif

// Past its room a number keeps its low limbs: a limb that would lie beyond is dropped,
// never written out of bounds.
TEST(Natural, KeepsTheLimbsOfItsRoom)
{
    Natural<64> whole(0xffffffffffffffff);
    whole.multiplyAdd(16, 3);
    EXPECT_EQ(whole.bitsFrom(0), 0xfffffffffffffff3);
    whole.shiftLeft(40);
    EXPECT_EQ(whole.bitsFrom(0), 0xfffff30000000000);
    whole.shiftLeft(200);
    EXPECT_TRUE(whole.isZero());
}

} // namespace
} // namespace tarsk
