// The statement rule: a line is a listing, an assignment or an expression.
#pragma once

#include "language/tarskParser.h"

namespace tarsk {

// statement = blanks ( listing | assignment | expression ) blanks end; true or raises.
bool parseStatement(Cursor cursor, tarskParser* parser);

// expression = sum; prints its result line when only blanks follow.
bool parseExpressionStatement(Cursor cursor, tarskParser* parser);

} // namespace tarsk
