// compareNames passes over shared prefixes several bytes at a time; whatever the lengths
// and wherever the letter case or the bytes differ, it must give the sign of the plain
// definition: bytes compared one by one with A-Z folded to a-z, the end of a name
// counting as byte 0.
#include "table/names.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tarsk {
namespace {

int signByDefinition(const std::string& a, const std::string& b)
{
    const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    for (std::size_t i = 0;; ++i) {
        const int x = i < a.size() ? fold(static_cast<unsigned char>(a[i])) : 0;
        const int y = i < b.size() ? fold(static_cast<unsigned char>(b[i])) : 0;
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// A name of up to 20 bytes over a few bytes that fold, sort next to letters or are high.
std::string drawName(std::mt19937& random)
{
    static const std::string bytes = "aAbBzZ_09[@`{\xe9";
    std::string name(random() % 21, 'a');
    for (char& c : name)
        c = bytes[random() % bytes.size()];
    return name;
}

// The same name in other letter case, and with one byte changed at any position.
std::string variantOf(const std::string& name, std::mt19937& random)
{
    std::string variant = name;
    for (char& c : variant)
        if (random() % 2 == 0 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            c = static_cast<char>(c ^ 0x20);
    if (!variant.empty() && random() % 2 == 0)
        variant[random() % variant.size()] = drawName(random).append("q")[0];
    if (random() % 4 == 0)
        variant.resize(random() % (variant.size() + 1));
    return variant;
}

TEST(NameOrder, AgreesWithTheByteByByteDefinition)
{
    std::mt19937 random(7);
    for (int round = 0; round < 200000; ++round) {
        const std::string a = drawName(random);
        const std::string b = variantOf(a, random);
        SCOPED_TRACE("'" + a + "' vs '" + b + "'");
        ASSERT_EQ(sign(compareNames(a, b)), signByDefinition(a, b));
        ASSERT_EQ(sign(compareNames(b, a)), -signByDefinition(a, b));
    }
}

} // namespace
} // namespace tarsk
