// The listing statement: '!' and an optional name or range of names.
#pragma once

#include "language/tarskParser.h"

namespace tarsk {

// listing = range; prints the selected variables, or a message when there are none.
bool parseListing(Cursor cursor, tarskParser* parser);

// range = '!' blanks [ from blanks [ '-' blanks to ] ]
bool parseListingRange(Cursor cursor, tarskParser* parser);

// from = name; sets both bounds.
bool parseRangeFrom(Cursor cursor, tarskParser* parser);

// to = name; sets the upper bound.
bool parseRangeTo(Cursor cursor, tarskParser* parser);

} // namespace tarsk
