/*
 * Tests the byte at the cursor and steps past it only on a match; the functions for blanks are
 * built from these tests.
 */
#include "parser/primitives.h"

namespace tarsk {

namespace {

int byteAt(const char* cursor)
{
    // Where char is signed, byte 0xff would otherwise read as -1 and match an unused slot.
    return static_cast<unsigned char>(*cursor);
}

bool inRange(int byte, int low, int high)
{
    return low <= byte && byte <= high;
}

} // namespace

bool matchChar(Cursor cursor, int code)
{
    if (byteAt(cursor) != code)
        return false;
    ++cursor;
    return true;
}

bool matchRange(Cursor cursor, int low1, int high1, int low2, int high2, int low3, int high3,
                int low4, int high4)
{
    const int byte = byteAt(cursor);
    // An unused range runs from -1 to -1, which holds no byte value.
    if (!inRange(byte, low1, high1) && !inRange(byte, low2, high2) &&
        !inRange(byte, low3, high3) && !inRange(byte, low4, high4))
        return false;
    ++cursor;
    return true;
}

bool matchAnyOf(Cursor cursor, int c1, int c2, int c3, int c4, int c5, int c6, int c7, int c8)
{
    int ignored = 0;
    return matchAnyOfInto(cursor, ignored, c1, c2, c3, c4, c5, c6, c7, c8);
}

bool matchAnyOfInto(Cursor cursor, int& consumed, int c1, int c2, int c3, int c4, int c5,
                    int c6, int c7, int c8)
{
    const int byte = byteAt(cursor);
    if (byte != c1 && byte != c2 && byte != c3 && byte != c4 && byte != c5 && byte != c6 &&
        byte != c7 && byte != c8)
        return false;
    consumed = byte;
    ++cursor;
    return true;
}

bool skipSpace(Cursor cursor, tarskParser*)
{
    // The NUL is not among the codes, so the run stops at the end of the text at the latest.
    while (matchAnyOf(cursor, ' ', '\r', '\v', '\t'))
        ;
    return true;
}

bool atBlankRest(const char* cursor, tarskParser* parser)
{
    // matchChar steps over a NUL it finds, so the test moves a copy.
    const char* probe = cursor;
    skipSpace(probe, parser);
    return matchChar(probe, '\0');
}

} // namespace tarsk
