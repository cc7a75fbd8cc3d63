// Character primitives: each consumes at most one byte of the text.
//
// The byte at the cursor is taken as unsigned (0 to 255), so a slot holding -1 never
// matches and the terminating NUL matches only a call that names code 0. A primitive
// that does not match leaves the cursor and its output argument alone. None reports.
// They run for every character of every line, so they are defined here and always
// inlined, even where the build optimises for size: a call with its unused slots folded
// away is a comparison or two, smaller than the call itself.
#pragma once

#include "language/tarskParser.h"

namespace tarsk {

namespace primitive {

[[gnu::always_inline]] inline int byteAt(const char* cursor)
{
    return static_cast<unsigned char>(*cursor);
}

[[gnu::always_inline]] inline bool inRange(int byte, int low, int high)
{
    return low <= byte && byte <= high;
}

} // namespace primitive

// Consumes the byte when it equals code.
[[gnu::always_inline]] inline bool matchChar(Cursor cursor, int code)
{
    if (primitive::byteAt(cursor) != code)
        return false;
    ++cursor;
    return true;
}

// Consumes the byte when it lies in one of four inclusive ranges.
[[gnu::always_inline]] inline bool matchRange(Cursor cursor, int low1, int high1, int low2 = -1, int high2 = -1,
                       int low3 = -1, int high3 = -1, int low4 = -1, int high4 = -1)
{
    const int byte = primitive::byteAt(cursor);
    if (!primitive::inRange(byte, low1, high1) && !primitive::inRange(byte, low2, high2) &&
        !primitive::inRange(byte, low3, high3) && !primitive::inRange(byte, low4, high4))
        return false;
    ++cursor;
    return true;
}

// As matchAnyOf, and stores the consumed byte in consumed.
[[gnu::always_inline]] inline bool matchAnyOfInto(Cursor cursor, int& consumed, int c1, int c2 = -1, int c3 = -1,
                           int c4 = -1, int c5 = -1, int c6 = -1, int c7 = -1, int c8 = -1)
{
    const int byte = primitive::byteAt(cursor);
    if (byte != c1 && byte != c2 && byte != c3 && byte != c4 && byte != c5 && byte != c6 &&
        byte != c7 && byte != c8)
        return false;
    consumed = byte;
    ++cursor;
    return true;
}

// Consumes the byte when it equals one of eight codes.
[[gnu::always_inline]] inline bool matchAnyOf(Cursor cursor, int c1, int c2 = -1, int c3 = -1, int c4 = -1,
                       int c5 = -1, int c6 = -1, int c7 = -1, int c8 = -1)
{
    int ignored = 0;
    return matchAnyOfInto(cursor, ignored, c1, c2, c3, c4, c5, c6, c7, c8);
}

// Consumes a run of blanks (space, carriage return, vertical tab, tab); always true.
[[gnu::always_inline]] inline bool skipSpace(Cursor cursor, tarskParser*)
{
    // No blank lies above ' ': most bytes are told apart by one comparison.
    while (primitive::byteAt(cursor) <= ' ' && matchAnyOf(cursor, ' ', '\r', '\v', '\t'))
        ;
    return true;
}

// True when only blanks remain after the cursor, which it leaves where it was.
inline bool atBlankRest(const char* cursor, tarskParser* parser)
{
    const char* probe = cursor;
    skipSpace(probe, parser);
    return matchChar(probe, '\0');
}

} // namespace tarsk
