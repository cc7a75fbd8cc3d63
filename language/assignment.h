// The assignment statement: a name, '=', and a sum that stands alone on its line.
//
// A complete assignment echoes the new value, replaces a NaN or infinite result with a
// warning, stores the whole line as the variable's formula with the names it read, and
// then propagates the change.
#pragma once

#include "language/tarskParser.h"

namespace tarsk {

// assignment = head blanks end; prints, stores and propagates only when the rest is blank.
bool parseAssignment(Cursor cursor, tarskParser* parser);

// head = target blanks '=' blanks sum
bool parseAssignmentHead(Cursor cursor, tarskParser* parser);

// target = name; copied into the parser's target.
bool parseTarget(Cursor cursor, tarskParser* parser);

} // namespace tarsk
