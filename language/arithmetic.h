// The arithmetic grammar: sums, products, one power, signed factors, parentheses and
// decimal literals, evaluated while they are recognised.
//
// parseSum, parseProduct, parsePower and parseFactor never return false: text that does
// not fit is reported by the innermost rule through fail. No rule consumes blanks after
// its last operand.
#pragma once

#include "language/tarskParser.h"

namespace tarsk {

// sum = product { blanks ( '+' | '-' ) blanks product }
bool parseSum(Cursor cursor, tarskParser* parser);

// product = power { blanks ( '*' | '/' ) blanks power }
bool parseProduct(Cursor cursor, tarskParser* parser);

// power = factor [ blanks '^' blanks factor ]
bool parsePower(Cursor cursor, tarskParser* parser);

// factor = [ '+' | '-' ] blanks ( variable | number | '(' blanks sum blanks ')' )
bool parseFactor(Cursor cursor, tarskParser* parser);

// number, converted to double; false when no digit or '.' is at the cursor.
bool parseNumber(Cursor cursor, tarskParser* parser);

// number = digits [ '.' ] digits [ ( 'e' | 'E' ) [ '+' | '-' ] digit digits ]
bool scanNumber(Cursor cursor, tarskParser* parser);

} // namespace tarsk
