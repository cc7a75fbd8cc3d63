#include "language/statement.h"

#include "language/arithmetic.h"
#include "language/assignment.h"
#include "language/listing.h"
#include "language/numberFormat.h"
#include "language/primitives.h"

namespace tarsk {

// statement = blanks ( listing | assignment | expression ) blanks end
bool parseStatement(Cursor cursor, tarskParser* parser)
{
    skipSpace(cursor, parser);
    const char* const start = cursor;
    if (!parseListing(cursor, parser)) {
        cursor = start;
        if (!parseAssignment(cursor, parser)) {
            cursor = start;
            parseExpressionStatement(cursor, parser);
        }
    }
    skipSpace(cursor, parser);
    if (!matchChar(cursor, '\0'))
        parser->fail(cursor, DiagnosticId::endOfInputExpected);
    return true;
}

// expression = sum
bool parseExpressionStatement(Cursor cursor, tarskParser* parser)
{
    if (!parseSum(cursor, parser))
        return false;
    // With more than blanks after the sum, the statement rule reports what follows.
    if (atBlankRest(cursor, parser)) {
        writeNumberLine(parser->out, ">> = ", parser->value);
    }
    return true;
}

} // namespace tarsk
