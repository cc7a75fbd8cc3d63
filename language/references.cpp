#include "language/references.h"

#include "language/primitives.h"
#include "language/sessionState.h"
#include "table/variableTable.h"

#include <string>

namespace tarsk {

// name = ( letter | '_' ) { letter | digit | '_' }
bool scanIdentifier(Cursor cursor, tarskParser*)
{
    if (!matchRange(cursor, 'A', 'Z', 'a', 'z') && !matchChar(cursor, '_'))
        return false;
    while (matchRange(cursor, 'A', 'Z', 'a', 'z', '0', '9') || matchChar(cursor, '_'))
        ;
    return true;
}

namespace {

// The value of a name just scanned, recorded among the parser's references. Kept apart
// from parseVariable, which mostly only finds that no name starts at the cursor.
[[gnu::noinline]] void readVariable(std::string_view name, const char* start, tarskParser* parser)
{
    VariableTable& table = parser->session.table;
    const VariableEntry* entry = findVariable(table, name);
    if (entry == nullptr) {
        parser->warn(start, DiagnosticId::notDefined, name);
        entry = &variableFor(table, name);
    }
    parser->value = entry->value;
    parser->references.insert(name);
}

} // namespace

// variable = name
bool parseVariable(Cursor cursor, tarskParser* parser)
{
    const char* const start = cursor;
    if (!scanIdentifier(cursor, parser))
        return false;
    readVariable(std::string_view(start, static_cast<std::size_t>(cursor - start)), start, parser);
    return true;
}

} // namespace tarsk
