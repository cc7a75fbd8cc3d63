// Names inside expressions: the identifier rule and the variable alternative of a factor.
#pragma once

#include "language/tarskParser.h"

namespace tarsk {

// name = ( letter | '_' ) { letter | digit | '_' }; the caller takes the consumed text.
bool scanIdentifier(Cursor cursor, tarskParser* parser);

// variable = name; leaves the variable's value in value and records the name among the
// parser's references, creating a missing variable with 0 after a warning.
bool parseVariable(Cursor cursor, tarskParser* parser);

} // namespace tarsk
