#include "language/assignment.h"

#include "language/arithmetic.h"
#include "language/numberFormat.h"
#include "language/primitives.h"
#include "language/propagation.h"
#include "language/references.h"
#include "language/sessionState.h"
#include "table/variableTable.h"

#include <cmath>
#include <limits>
#include <utility>

namespace tarsk {

namespace {

// ">> x= 5", the line every stored assignment prints for its value.
void writeEcho(tarskParser* parser)
{
    parser->out << ">> " << parser->target;
    writeNumberLine(parser->out, "= ", parser->value);
}

} // namespace

bool tarskParser::checkResult(const char* position, double& result)
{
    constexpr double largest = std::numeric_limits<double>::max();
    if (std::isnan(result)) {
        warn(position, DiagnosticId::notANumber);
        result = 0.0;
    } else if (std::isinf(result) && result < 0) {
        warn(position, DiagnosticId::underflow);
        result = -largest;
    } else if (std::isinf(result)) {
        warn(position, DiagnosticId::overflow);
        result = largest;
    } else {
        return false;
    }
    return true;
}

// target = name
bool parseTarget(Cursor cursor, tarskParser* parser)
{
    const char* const start = cursor;
    if (!scanIdentifier(cursor, parser))
        return false;
    parser->target.assign(start, cursor);
    return true;
}

// head = target blanks '=' blanks sum
bool parseAssignmentHead(Cursor cursor, tarskParser* parser)
{
    const char* const start = cursor;
    if (!(parseTarget(cursor, parser) && skipSpace(cursor, parser) && matchChar(cursor, '='))) {
        cursor = start;
        return false;
    }
    // The target is looked up once the sum is evaluated; its memory is asked for now.
    parser->session.table.prefetch(parser->target);
    if (skipSpace(cursor, parser) && parseSum(cursor, parser))
        return true;
    cursor = start;
    return false;
}

// assignment = head blanks end
bool parseAssignment(Cursor cursor, tarskParser* parser)
{
    if (!parseAssignmentHead(cursor, parser))
        return false;
    if (!atBlankRest(cursor, parser))
        return true;
    writeEcho(parser);
    if (parser->checkResult(cursor, parser->value))
        writeEcho(parser);
    // The parser is done with its references: the stored entry takes them over.
    VariableTable& table = parser->session.table;
    storeVariable(table, parser->target,
                  VariableEntry(formulaFor(table, parser->target, parser->lineStart), parser->value,
                                std::move(parser->references)));
    propagateChange(parser->target, parser);
    return true;
}

} // namespace tarsk
