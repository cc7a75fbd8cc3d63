// Character primitives: each consumes at most one byte of the text.
//
// The byte at the cursor is taken as unsigned (0 to 255), so a slot holding -1 never
// matches and the terminating NUL matches only a call that names code 0. A primitive
// that does not match leaves the cursor and its output argument alone. None reports.
#pragma once

#include "parser/tarskParser.h"

namespace tarsk {

// Consumes the byte when it equals code.
bool matchChar(Cursor cursor, int code);

// Consumes the byte when it lies in one of four inclusive ranges.
bool matchRange(Cursor cursor, int low1, int high1, int low2 = -1, int high2 = -1,
                int low3 = -1, int high3 = -1, int low4 = -1, int high4 = -1);

// Consumes the byte when it equals one of eight codes.
bool matchAnyOf(Cursor cursor, int c1, int c2 = -1, int c3 = -1, int c4 = -1, int c5 = -1,
                int c6 = -1, int c7 = -1, int c8 = -1);

// As matchAnyOf, and stores the consumed byte in consumed.
bool matchAnyOfInto(Cursor cursor, int& consumed, int c1, int c2 = -1, int c3 = -1,
                    int c4 = -1, int c5 = -1, int c6 = -1, int c7 = -1, int c8 = -1);

// Consumes a run of blanks (space, carriage return, vertical tab, tab); always true.
bool skipSpace(Cursor cursor, tarskParser* parser);

// True when only blanks remain after the cursor, which it leaves where it was.
bool atBlankRest(const char* cursor, tarskParser* parser);

} // namespace tarsk
