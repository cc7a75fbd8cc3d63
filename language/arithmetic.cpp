// The arithmetic grammar, one function per rule in the order of the grammar.
//
//   sum     = product { blanks ( '+' | '-' ) blanks product }
//   product = power { blanks ( '*' | '/' ) blanks power }
//   power   = factor [ blanks '^' blanks factor ]
//   factor  = [ '+' | '-' ] blanks ( variable | number | '(' blanks sum blanks ')' )
//   number  = digits [ '.' ] digits [ ( 'e' | 'E' ) [ '+' | '-' ] digit digits ]
//   digits  = { digit }
//
// Combining rules keep their running result in a local: every nested call overwrites
// the parser's value.
#include "language/arithmetic.h"

#include "numbers/decimalText.h"
#include "language/nesting.h"
#include "numbers/power.h"
#include "numbers/quickDecimal.h"
#include "language/primitives.h"
#include "language/references.h"
#include "language/sessionState.h"

#include <cmath>

namespace tarsk {

namespace {

// The longest literal accepted, in characters.
constexpr std::ptrdiff_t maxLiteral = 63;

[[gnu::always_inline]] inline bool matchDigit(Cursor cursor)
{
    return matchRange(cursor, '0', '9');
}

// digits = { digit }; returns how many were consumed.
[[gnu::always_inline]] inline int scanDigits(Cursor cursor)
{
    int count = 0;
    while (matchDigit(cursor))
        ++count;
    return count;
}

} // namespace

// sum = product { blanks ( '+' | '-' ) blanks product }
bool parseSum(Cursor cursor, tarskParser* parser)
{
    parseProduct(cursor, parser);
    double acc = parser->value;
    for (;;) {
        const char* const mark = cursor;
        skipSpace(cursor, parser);
        int op = 0;
        if (!matchAnyOfInto(cursor, op, '+', '-')) {
            cursor = mark;
            break;
        }
        skipSpace(cursor, parser);
        parseProduct(cursor, parser);
        acc = op == '+' ? acc + parser->value : acc - parser->value;
    }
    parser->value = acc;
    return true;
}

// product = power { blanks ( '*' | '/' ) blanks power }
bool parseProduct(Cursor cursor, tarskParser* parser)
{
    parsePower(cursor, parser);
    double acc = parser->value;
    for (;;) {
        const char* const mark = cursor;
        skipSpace(cursor, parser);
        int op = 0;
        if (!matchAnyOfInto(cursor, op, '*', '/')) {
            cursor = mark;
            break;
        }
        skipSpace(cursor, parser);
        parsePower(cursor, parser);
        acc = op == '*' ? acc * parser->value : acc / parser->value;
    }
    parser->value = acc;
    return true;
}

// power = factor [ blanks '^' blanks factor ]
bool parsePower(Cursor cursor, tarskParser* parser)
{
    parseFactor(cursor, parser);
    const double base = parser->value;
    const char* const mark = cursor;
    skipSpace(cursor, parser);
    if (!matchChar(cursor, '^')) {
        cursor = mark;
        return true;
    }
    skipSpace(cursor, parser);
    parseFactor(cursor, parser);
    double exponent = parser->value;
    if (base <= 0 && exponent < 0 && std::floor(exponent) != exponent) {
        parser->warn(cursor, DiagnosticId::fractionalPowerOfNegative);
        exponent = std::floor(exponent);
    }
    parser->value = power(base, exponent);
    return true;
}

// factor = [ '+' | '-' ] blanks ( variable | number | '(' blanks sum blanks ')' )
bool parseFactor(Cursor cursor, tarskParser* parser)
{
    int sign = '+';
    matchAnyOfInto(cursor, sign, '+', '-');
    skipSpace(cursor, parser);
    const char* const start = cursor;
    // The alternatives start with different bytes, so their order is free: a number,
    // the most frequent, is tried first.
    if (!parseNumber(cursor, parser)) {
        cursor = start;
        if (!parseVariable(cursor, parser)) {
            cursor = start;
            if (!matchChar(cursor, '('))
                parser->fail(start, DiagnosticId::operandExpected);
            if (!roomToNest(parser->session.stackFloor))
                parser->fail(start, DiagnosticId::nestedTooDeeply);
            skipSpace(cursor, parser);
            parseSum(cursor, parser);
            skipSpace(cursor, parser);
            if (!matchChar(cursor, ')'))
                parser->fail(start, DiagnosticId::closingBracketMissing);
        }
    }
    if (sign == '-')
        parser->value = -parser->value;
    return true;
}

namespace {

// The literal at the cursor scanned, then converted: one with an exponent, one the quick
// reader leaves, or one too long. Apart from parseNumber, whose frame it would widen.
[[gnu::noinline]] bool scanAndReadNumber(Cursor cursor, tarskParser* parser)
{
    const char* const start = cursor;
    if (!scanNumber(cursor, parser))
        return false;
    if (cursor - start > maxLiteral)
        parser->fail(cursor, DiagnosticId::numberTooLong);
    parser->value = readDecimal(start, cursor);
    return true;
}

} // namespace

// number, of at most 63 characters, converted where it stands in the text: the
// conversion takes a range, so the literal needs no copy of its own. Not inlined: the
// frame of the conversion would widen that of factor, which the depth of brackets
// multiplies.
[[gnu::noinline]] bool parseNumber(Cursor cursor, tarskParser* parser)
{
    // Most literals are read in the pass that finds their end (a value left behind by
    // one too long is overwritten or never used: scanAndReadNumber fails on it).
    const char* const end = readLiteralQuickly(cursor, parser->value);
    if (end != nullptr && end - cursor <= maxLiteral) {
        cursor = end;
        return true;
    }
    return scanAndReadNumber(cursor, parser);
}

// number = digits [ '.' ] digits [ ( 'e' | 'E' ) [ '+' | '-' ] digit digits ]
bool scanNumber(Cursor cursor, tarskParser* parser)
{
    const char* const start = cursor;
    int count = scanDigits(cursor);
    const bool point = matchChar(cursor, '.');
    count += scanDigits(cursor);
    if (count == 0) {
        if (point)
            parser->fail(start, DiagnosticId::numberWithoutDigits);
        cursor = start;
        return false;
    }
    // The exponent mark commits: digits must follow it and its sign.
    if (matchAnyOf(cursor, 'e', 'E')) {
        matchAnyOf(cursor, '+', '-');
        if (scanDigits(cursor) == 0)
            parser->fail(cursor, DiagnosticId::exponentWithoutDigits);
    }
    return true;
}

} // namespace tarsk
